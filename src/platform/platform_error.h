// The one exception type for a failing operating-system operation. It carries
// what kind of failure it is, the platform's error number and a description
// naming the operation and the path, which is what the fatal-error box shows.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace webexam {

class PlatformError : public std::runtime_error {
 public:
  // What went wrong, the same on every platform: what the callers decide on
  // (a retry of the results share, a missing page, the advice a teacher is
  // given), where the error number differs between systems.
  enum class Kind {
    kOther,
    kNotFound,   // no such file, or a folder on its way is missing
    kDenied,     // access refused: permissions, a read-only file, rights not elevated
    kBusy,       // another process holds the file: a sharing or lock violation
    kNoSpace,    // the disk or the user's quota is full
    kTransient,  // a network error that may pass: timeouts, resets, a stale handle
    kExists,     // the file is there already, and was not to be replaced
    // The results share's server takes no more connections for now (a
    // Windows 10/11 PC serves twenty sessions): it may, once another PC has
    // finished.
    kServerFull,
    // Logging on to the share's server: what the teacher must change.
    kGuestRefused,     // the server, or this PC's own policy, refuses a guest logon
    kLogonFailed,      // the account's name or password is wrong, or it may not log on
    kOtherAccount,     // this program already reaches that server with another account
    kNoShare,          // the server has no share of that name
    kSigningRequired,  // one side requires signed messages, which the other cannot give
    // The share's address names an account (smb://user:password@server/…):
    // refused before anything is sent, since the address is shown wherever
    // the share is named.
    kAccountInAddress,
  };

  // A failure of `operation` on `path` (UTF-8), in the system's own words
  // `reason`: "cannot write /c/cj.txt: No space left on device".
  PlatformError(Kind kind, int code, std::string_view operation, std::string_view path,
                std::string_view reason);
  // A failure that concerns no one path, told in one `description` (UTF-8);
  // its reason is the description's end when given, else all of it.
  PlatformError(int code, const std::string& description, Kind kind = Kind::kOther,
                std::string_view reason = {});

  int code() const { return code_; }
  Kind kind() const { return kind_; }
  // The path the failing operation was given, as the description names it;
  // empty when the failure concerns no one path.
  const std::string& path() const { return path_; }
  // The system's words for the failure, without the operation and the path.
  const std::string& reason() const { return reason_; }
  // Whether the same operation may succeed when tried again shortly.
  bool IsRetryable() const {
    return kind_ == Kind::kBusy || kind_ == Kind::kTransient || kind_ == Kind::kServerFull;
  }
  // Whether a failed write left the first part of its bytes in the file,
  // where the open gave no right to take them back (a file open for
  // appending alone cannot be cut short).
  bool part_written() const { return part_written_; }
  PlatformError& MarkPartWritten() {
    part_written_ = true;
    return *this;
  }

 private:
  int code_;
  Kind kind_;
  std::string path_;
  std::string reason_;
  bool part_written_ = false;
};

// Refuses a share address that names an account; the error names no
// address, so that the password in it goes nowhere.
[[noreturn]] inline void ThrowAccountInAddress() {
  throw PlatformError(0,
                      "the share's address names an account; give the account in the "
                      "credentials file instead",
                      PlatformError::Kind::kAccountInAddress);
}

// Runs one step of a removal that goes on past what it cannot remove: with
// `left`, an error the step throws is kept there and false returned; without
// it, the error ends the removal.
template <typename Step>
bool KeepGoing(std::vector<PlatformError>* left, Step step) {
  if (left == nullptr) {
    step();
    return true;
  }
  try {
    step();
    return true;
  } catch (const PlatformError& error) {
    left->push_back(error);
    return false;
  }
}

}  // namespace webexam
