#pragma once
// The catalogue in its JSON form: the decoded manifest and its parsing. Only
// the files that fetch or parse a manifest include this (and the JSON parser).
#include <QCoroTask>
#include <nlohmann/json.hpp>

#include "modules/module_catalogue.h"

namespace tarvene {

// A decoded manifest and whether its signature held.
struct SignedManifest {
  nlohmann::ordered_json json;
  bool verified = false;
};

// Throws ModuleFormatError (wrong format) or a type error (std::exception) for a
// malformed structure.
ModuleCatalogue parseCatalogue(const nlohmann::ordered_json& json);

// Fetches "manifest.json" below base. A network source must carry a valid
// signature (one retry with a fresh "t" query, then CatalogueSignatureError);
// a local folder's signature is checked when it has one, and it may be unsigned.
QCoro::Task<SignedManifest> fetchSignedManifest(ModuleServerClient& client, QUrl base, QByteArray publicKey);

}  // namespace tarvene
