// The catalogue: parsing, and the signature that every network source must carry.
#include <gtest/gtest.h>

#include "core/crypto/crypto.h"
#include "module_fixtures.h"
#include "modules/catalogue_json.h"
#include "modules/module_errors.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using ojson = nlohmann::ordered_json;
using test::awaitTask;

// Leaves out gz_size, language and distributable so that the defaults test can see what the parser
// fills in. Each call returns a fresh object, so a test may change its copy freely.
ojson minimalEntry() {
  return ojson::parse(R"({"id": "kjv", "type": "bible", "version": "1", "title": {"en": "KJV"},
                          "file": "bible/kjv.sqlite", "size": 10, "sha256": "ab"})");
}

// nlohmann turns a braced list of pairs that start with a string into an object, so m is an object
// with two keys. The entry is then pushed as one element of the "modules" array.
ojson manifestWith(ojson entry) {
  ojson m = {{"format", "tarvene-modules"}, {"modules", ojson::array()}};
  m["modules"].push_back(std::move(entry));
  return m;
}

TEST(CatalogueParse, DefaultsOfAnEntry) {
  const ModuleCatalogue c = parseCatalogue(manifestWith(minimalEntry()));
  ASSERT_EQ(c.modules.size(), 1u);
  const CatalogueEntry& e = c.modules[0];
  // Without gz_size the compressed size is taken to be the plain size, here 10.
  EXPECT_EQ(e.gzSize, 10);
  EXPECT_EQ(e.language, QStringLiteral("mul"));
  // An entry that says nothing about distribution counts as not distributable.
  EXPECT_FALSE(e.distributable);
  EXPECT_EQ(c.minAppSchema, 1);
}

// Each round spoils one field of an otherwise valid entry. The parser must throw for the whole
// catalogue instead of skipping the entry or converting the value: the string "10" is no size, and
// 1.5 is no gz_size.
TEST(CatalogueParse, TypeErrorsFailTheWholeCatalogue) {
  const std::pair<const char*, ojson> cases[] = {
      {"size", "10"},    {"id", 3},        {"title", "KJV"},         {"title", {{"en", 1}}},
      {"requires", {1}}, {"gz_size", 1.5}, {"distributable", "yes"}, {"direction", 1},
  };
  for (const auto& [key, value] : cases) {
    ojson e = minimalEntry();
    e[key] = value;
    EXPECT_THROW(parseCatalogue(manifestWith(e)), ModuleFormatError) << key;
  }
  // A missing required field is treated like one of the wrong type.
  ojson missing = minimalEntry();
  missing.erase("sha256");
  EXPECT_THROW(parseCatalogue(manifestWith(missing)), ModuleFormatError);
  // The module in this manifest is valid, so the exception can come from the language pack alone.
  ojson badPack = manifestWith(minimalEntry());
  badPack["language_packs"] = ojson::parse(R"([{"name": {}}])");
  EXPECT_THROW(parseCatalogue(badPack), ModuleFormatError);
}

TEST(CatalogueParse, NotAManifest) {
  // The first input is not an object at all, the second is an object of another format. Both must
  // end in the same message.
  for (const ojson& json : {ojson::array(), ojson{{"format", "other"}, {"modules", ojson::array()}}}) {
    try {
      parseCatalogue(json);
      // FAIL() records the failure and returns from the test; it does not throw into the catch
      // below.
      FAIL();
    } catch (const ModuleFormatError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("타르벤 모듈 manifest가 아닙니다"));
    }
  }
}

// Unlike modules, rows that need rights never fail the parse here: what cannot be read is dropped
// and the rest is kept.
TEST(CatalogueParse, RightsRequiredIsLenient) {
  ojson m = manifestWith(minimalEntry());
  // This is an object where a list is expected, which gives an empty list.
  m["rights_required"] = {{"id", "x"}};
  EXPECT_TRUE(parseCatalogue(m).rightsRequired.empty());
  // Of the three rows two survive. "b" has neither type nor title and is dropped. The plain string
  // title of "a" is filed under "ko". "c" loses its numeric "ko" title and its numeric holder but
  // keeps "en".
  m["rights_required"] = ojson::parse(R"([{"id": "a", "type": "bible", "title": "개역"}, {"id": "b"},
                                          {"id": "c", "type": "bible", "title": {"en": "C", "ko": 2}, "holder": 5}])");
  const auto rights = parseCatalogue(m).rightsRequired;
  ASSERT_EQ(rights.size(), 2u);
  EXPECT_EQ(rights[0].title, (TitleMap{{QStringLiteral("ko"), QStringLiteral("개역")}}));
  EXPECT_EQ(rights[1].title, (TitleMap{{QStringLiteral("en"), QStringLiteral("C")}}));
  EXPECT_TRUE(rights[1].holder.isEmpty());
}

// The order is the language asked for, then English, then the first title stored. Without "en" the
// request gives the Korean title; once "en" is set, a request for "ja" gives "E" although "ko" was
// stored first.
TEST(CatalogueParse, TitleFallsBackToTheFirstStored) {
  CatalogueEntry e;
  e.title = {{QStringLiteral("ko"), QStringLiteral("한")}, {QStringLiteral("zh"), QStringLiteral("中")}};
  EXPECT_EQ(localizedCatalogueTitle(e, QStringLiteral("en")), QStringLiteral("한"));
  e.title.set(QStringLiteral("en"), QStringLiteral("E"));
  EXPECT_EQ(localizedCatalogueTitle(e, QStringLiteral("ja")), QStringLiteral("E"));
}

TEST(CatalogueSignature, TextFormsAndLengths) {
  const auto& keys = test::TestKeys::get();
  const QByteArray bytes = "manifest bytes";
  const QByteArray signature = crypto::ed25519Sign(keys.seed, bytes);
  const QString plain = QString::fromLatin1(crypto::base64UrlEncode(signature));
  // A line break at the end is accepted, as a signature file may well end in one.
  EXPECT_TRUE(verifyManifestSignature(keys.publicKey, bytes, plain + QStringLiteral("\n")));
  EXPECT_TRUE(
      verifyManifestSignature(keys.publicKey, bytes, QString::fromLatin1(crypto::base64UrlEncode(signature, true))));
  // One more byte in the manifest makes the signature invalid, so the check has to run on the
  // exact bytes received.
  EXPECT_FALSE(verifyManifestSignature(keys.publicKey, bytes + "x", plain));
  EXPECT_FALSE(verifyManifestSignature(keys.publicKey, bytes, QStringLiteral("not base64 !")));
  // An Ed25519 signature is 64 bytes long; these are valid base64 texts one byte short and one
  // byte too long.
  for (qsizetype n : {63, 65})
    EXPECT_FALSE(verifyManifestSignature(keys.publicKey, bytes,
                                         QString::fromLatin1(crypto::base64UrlEncode(QByteArray(n, 'a')))));
  EXPECT_FALSE(verifyManifestSignature(QByteArray(), bytes, plain));  // no key: nothing is trusted
}

// Each test starts with one offered module and no catalogue in the manager, so whatever catalogue
// it finds later came from refreshCatalogue. Nothing is served until a test calls publishCatalogue
// or fills the server itself.
class CatalogueFetchTest : public ::testing::Test, public test::ModuleFixture {
 protected:
  void SetUp() override {
    offer(test::offeredModule(QStringLiteral("kjv"), QStringLiteral("bible"), QStringLiteral("1")));
    manager->setCatalogue(std::nullopt);
  }
  // Built from the offered list on each call, so a test has to change that list before it asks for
  // the bytes.
  QByteArray manifestBytes() const { return QByteArray::fromStdString(test::manifestJson(offered).dump()); }
  // The FAIL() inside returns from this helper only; the calling test goes on with its own checks.
  // An exception of another type is not caught here and fails the test.
  void expectSignatureError() {
    try {
      awaitTask(manager->refreshCatalogue());
      FAIL() << "unsigned catalogue accepted";
    } catch (const CatalogueSignatureError& e) {
      EXPECT_EQ(
          e.message(),
          QStringLiteral(
              "자료 목록(manifest)의 서명이 없거나 맞지 않습니다. 안전을 위해 아무것도 받지 않습니다. 잠시 뒤 다시 시도해 주세요."));
    }
  }
};

TEST_F(CatalogueFetchTest, ValidSignatureLoads) {
  publishCatalogue();
  const ModuleCatalogue c = awaitTask(manager->refreshCatalogue());
  EXPECT_TRUE(c.verified);
  ASSERT_TRUE(manager->catalogue());
  EXPECT_EQ(manager->catalogue()->modules.size(), 1u);
  // A good signature at the first attempt must not cause a second fetch.
  EXPECT_EQ(server.count(QStringLiteral("/manifest.json")), 1);
}

TEST_F(CatalogueFetchTest, MissingSignatureIsRetriedOnceThenRefusedKeepingTheOldCatalogue) {
  publishCatalogue();
  awaitTask(manager->refreshCatalogue());  // one module, signed
  // The second module makes the unsigned manifest differ from the loaded one. If the refused
  // catalogue were taken over, the count at the end would be 2 instead of 1.
  offered.push_back(test::offeredModule(QStringLiteral("web"), QStringLiteral("bible"), QStringLiteral("1")).entry);
  server.serve(QStringLiteral("/manifest.json"), {200, manifestBytes()});
  server.remove(QStringLiteral("/manifest.json.sig"));
  // The first, successful refresh has already raised the counter, so the retry is measured from
  // here.
  const int before = server.count(QStringLiteral("/manifest.json"));
  expectSignatureError();
  // Two more fetches: the first attempt and one retry. The "?t=" below shows that the last
  // request, for the signature, carries an extra query.
  EXPECT_EQ(server.count(QStringLiteral("/manifest.json")), before + 2);
  EXPECT_TRUE(server.requests().last().contains(QStringLiteral("manifest.json.sig?t=")));
  EXPECT_EQ(manager->catalogue()->modules.size(), 1u);
}

TEST_F(CatalogueFetchTest, WrongSignatureOverPlainHttpIsRefused) {
  server.serve(QStringLiteral("/manifest.json"), {200, manifestBytes()});
  // The signature is well formed and made with the right key, but over other bytes, so the check
  // on the content is what must refuse it.
  server.serve(QStringLiteral("/manifest.json.sig"), {200, test::TestKeys::get().sign("other bytes")});
  expectSignatureError();
  EXPECT_FALSE(manager->catalogue());
  EXPECT_FALSE(manager->appUpdateInfo());
}

// The set-up offers a module without publishing a manifest, so the server answers 404.
TEST_F(CatalogueFetchTest, ManifestNotServed) {
  try {
    awaitTask(manager->refreshCatalogue());
    FAIL();
  } catch (const ModuleHttpError& e) {
    EXPECT_EQ(e.text(), localize("manifest.json을 받지 못했습니다 (HTTP {0})", {QStringLiteral("404")}));
  }
}

TEST_F(CatalogueFetchTest, LocalFolderMayBeUnsignedButItsAppObjectIsNotTrusted) {
  ojson m = test::manifestJson(offered);
  // The release information is what an unsigned folder must not be able to supply; its modules are
  // still listed.
  m["app"] = {{"version", "99.0.0"}};
  test::writeFile(dir.path() + QStringLiteral("/lib/manifest.json"), QByteArray::fromStdString(m.dump()));
  manager->setBaseUrl(QUrl::fromLocalFile(dir.path() + QStringLiteral("/lib")));
  const ModuleCatalogue c = awaitTask(manager->refreshCatalogue());
  EXPECT_FALSE(c.verified);
  EXPECT_EQ(c.modules.size(), 1u);
  EXPECT_FALSE(c.appUpdateInfo);
  EXPECT_FALSE(manager->appUpdateInfo());

  // Signed, the same folder's release is read.
  const QByteArray bytes = QByteArray::fromStdString(m.dump());
  // Signs the same dump that was written to the folder above. Changing m between the two would
  // make the signature wrong.
  test::writeFile(dir.path() + QStringLiteral("/lib/manifest.json.sig"), test::TestKeys::get().sign(bytes));
  EXPECT_TRUE(awaitTask(manager->refreshCatalogue()).verified);
  ASSERT_TRUE(manager->appUpdateInfo());
  EXPECT_EQ(manager->appUpdateInfo()->version, QStringLiteral("99.0.0"));
}

}  // namespace
}  // namespace tarvene
