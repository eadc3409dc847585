// What the user reads for each kind of module failure.
#include <gtest/gtest.h>

#include "modules/module_errors.h"
#include "modules/module_jobs.h"

namespace tarvene {
namespace {

// The errors are held as exception_ptr so that one table can mix the typed module errors with
// plain runtime_errors, which moduleErrorText has to sort by their message alone.
TEST(ModuleErrorText, EachKindOfFailure) {
  // Three rows share this text: the typed connection error, and two runtime_errors recognised by
  // the words "SocketException" and "Failed host lookup" inside them.
  const QString unreachable = localize("자료 서버에 연결할 수 없습니다. 인터넷 연결을 확인한 뒤 다시 시도해 주세요.");
  // A message that matches no known failure is shown as it is, less a leading exception name:
  // "FormatException: bad bytes" becomes "bad bytes", while "plain" stays whole.
  const std::pair<std::exception_ptr, QString> cases[] = {
      {std::make_exception_ptr(ModuleConnectionError("refused")), unreachable},
      {std::make_exception_ptr(std::runtime_error("ClientException: SocketException: reset")), unreachable},
      {std::make_exception_ptr(std::runtime_error("Failed host lookup: 'm.example'")), unreachable},
      {std::make_exception_ptr(ModuleTimeoutError("late")),
       localize("자료 서버가 응답하지 않습니다. 잠시 뒤 다시 시도해 주세요.")},
      {std::make_exception_ptr(ModuleFileError(QStringLiteral("/m/a.sqlite: disk full"))),
       localize("파일을 쓰거나 읽지 못했습니다 ({0}). 저장 공간을 확인해 주세요.",
                {QStringLiteral("/m/a.sqlite: disk full")})},
      {std::make_exception_ptr(ModuleStateError("기본 데이터(core)는 지울 수 없습니다")),
       localize("기본 데이터(core)는 지울 수 없습니다")},
      {std::make_exception_ptr(
           ModuleHttpError(404, "{0} 다운로드 실패 (HTTP {1})", {QStringLiteral("kjv"), QStringLiteral("404")})),
       localize("{0} 다운로드 실패 (HTTP {1})", {QStringLiteral("kjv"), QStringLiteral("404")})},
      {std::make_exception_ptr(std::runtime_error("FormatException: bad bytes")), QStringLiteral("bad bytes")},
      {std::make_exception_ptr(std::runtime_error("plain")), QStringLiteral("plain")},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(moduleErrorText(error), text);
}

}  // namespace
}  // namespace tarvene
