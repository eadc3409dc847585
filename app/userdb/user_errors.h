#pragma once
// The error kinds that the record codecs and the merge tell apart: a row that
// fails with one of the first three only loses that row on import.
#include <stdexcept>
#include <string>

namespace tarvene {

// Text that does not have the expected form (a time, a lesson, a document).
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value of the wrong type where a record is read.
class TypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An operation found the database in a state it cannot continue from.
class StateError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The import was given something other than an export document. The message is
// fixed Korean text: sync and backup callers show it, never parse it.
class NotBackupError : public FormatError {
 public:
  NotBackupError();
};

// Text that is not JSON; the message is the parser's own reason, in English.
class NotJsonError : public FormatError {
 public:
  using FormatError::FormatError;
};

// JSON nested deeper than the program reads (core/json_depth.h). Fixed Korean
// text, like NotBackupError.
class TooDeepJsonError : public FormatError {
 public:
  TooDeepJsonError();
};

}  // namespace tarvene
