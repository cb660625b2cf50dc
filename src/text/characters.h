// Rules about single characters that the whole system shares: which ones
// break a TAB-separated, CR LF-ended line, and case without regard to
// language for names that Windows compares that way (files, computers).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace webexam {

// The C0 controls (TAB, CR and LF among them), DEL and the C1 controls
// U+0080..U+009F. No text field of a result line holds one: sign-in refuses
// them, the result line writes none in the computer name, the share log's
// reader refuses a line that has one.
constexpr bool IsControlCharacter(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool HasControlCharacter(std::u16string_view text);

// A name from the share or from a line, as the tools may print it on a
// terminal or a page: each control character (an escape sequence's ESC among
// them) becomes U+FFFD, so that a file named by a candidate cannot move the
// teacher's cursor, clear the screen or hide the lines before it; and an
// account written into an SMB address is shown as "…", so that no password
// is ever printed.
std::u16string ShownName(std::u16string_view name);

// ASCII letters to lower case, every other character as it is: how Windows
// compares file and computer names (and the scheme and server of an SMB
// address).
constexpr char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::u16string AsciiLower(std::u16string_view text);

// Where an SMB address names an account before its server, as
// smb://user:password@server/share/ and \\user@server\share\ do: from
// after the scheme up to the last '@' before the first separator, that '@'
// included. Empty (length 0) when the address names none, or is no SMB
// address. An account there would be used for the connection and shown
// wherever the address is, its password with it.
struct AddressAccount {
  std::size_t start = 0;
  std::size_t length = 0;
};
template <typename Char>
AddressAccount AccountInAddress(std::basic_string_view<Char> address) {
  std::size_t start = 0;
  if (address.size() >= 2 && address[0] == '\\' && address[1] == '\\') {
    start = 2;
  } else if (address.size() >= 6 && AsciiLower(address[0]) == 's' &&
             AsciiLower(address[1]) == 'm' && AsciiLower(address[2]) == 'b' && address[3] == ':' &&
             address[4] == '/' && address[5] == '/') {
    start = 6;
  } else {
    return {};
  }
  std::size_t end = start;
  while (end < address.size() && address[end] != '/' && address[end] != '\\') ++end;
  const std::size_t at = address.substr(start, end - start).rfind('@');
  if (at == std::basic_string_view<Char>::npos) return {};
  return {start, at + 1};
}

bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace webexam
