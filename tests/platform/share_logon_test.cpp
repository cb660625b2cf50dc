// The account the programs log on to the share with: its file, written so that
// only administrators read it, and the connection (under Wine, with no network
// provider, the decision around mpr's).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/share_account.h"
#include "support/failing_platform.h"
#include "text/utf8.h"

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
// clang-format on

#include "platform/win32/win32_platform.h"
#else
#include <sys/stat.h>
#endif

namespace webexam {
namespace {

using test::SetEnvironment;
using test::U16;
namespace fs = std::filesystem;

TEST(ShareAccount, ReadsWhatItWritesAndWhatATeacherWritesInNotepad) {
  const ShareAccount account{"JF", "老师", " p=a#ss "};
  const ShareAccount back = ParseShareAccount(ShareAccountText(account));
  EXPECT_EQ(back.domain + "|" + back.user + "|" + back.password, "JF|老师| p=a#ss ");
  // A BOM, CR LF, a comment, blanks around names; a password keeps its blanks.
  const ShareAccount notepad = ParseShareAccount(
      "\xEF\xBB\xBF# results share\r\n  username = kaowu\r\npassword=a b=c \r\n\r\n"
      "domain=SCHOOL\r\n");
  EXPECT_EQ(notepad.domain + "|" + notepad.user + "|" + notepad.password, "SCHOOL|kaowu|a b=c ");
}

class ShareLogonTest : public ::testing::Test {
 protected:
  ~ShareLogonTest() override { SetEnvironment("WEBEXAM_SMB_CREDENTIALS", std::nullopt); }

  std::unique_ptr<Platform> platform_ = MakePlatform();
  test::TempDir dir_;
};

#ifdef _WIN32
bool UnderWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The access the file grants, in the system's own notation.
std::wstring AccessOf(const fs::path& file) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PACL acl = nullptr;
  EXPECT_EQ(
      ::GetNamedSecurityInfoW(file.wstring().c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &acl, nullptr, &descriptor),
      static_cast<DWORD>(ERROR_SUCCESS));
  wchar_t* text = nullptr;
  if (descriptor == nullptr ||
      !::ConvertSecurityDescriptorToStringSecurityDescriptorW(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    return L"(none)";
  }
  std::wstring access = text;
  ::LocalFree(text);
  ::LocalFree(descriptor);
  return access;
}
#endif

// A secret file replaces an older one readable by anyone, in one step, in a
// folder made when missing.
TEST_F(ShareLogonTest, ASecretFileReplacesTheOldOneAndOnlyAdministratorsReadIt) {
  const fs::path folder = dir_.path() / "webexam", file = folder / "smb-credentials";
  platform_->WriteSecretFile(U16(file), "username=a\n");
  EXPECT_EQ(test::ReadBytes(file), "username=a\n");
  fs::remove(file);
  test::WriteBytes(file, "old text, readable by all\n");
#ifndef _WIN32
  for (const mode_t mask : {0, 077}) {
    const mode_t before = ::umask(mask);
    platform_->WriteSecretFile(U16(file), "username=b\n");
    ::umask(before);
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << "umask " << mask;
  }
#else
  platform_->WriteSecretFile(U16(file), "username=b\n");
  // Wine makes the access list up from the Unix mode: what is given is checked
  // in SecretFilesGrantOnlySystemAnd...
  if (!UnderWine()) {
    EXPECT_EQ(AccessOf(file), kSecretFileAccess);
  }
#endif
  EXPECT_EQ(test::ReadBytes(file), "username=b\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// Only a UNC share is connected, without a look at the credentials file.
TEST_F(ShareLogonTest, AShareThatIsAFolderOfThisPcIsNotConnected) {
  fs::create_directories(dir_.path() / "unreadable");  // a folder: it cannot be read as a file
  SetEnvironment("WEBEXAM_SMB_CREDENTIALS", dir_.path() / "unreadable");
  const std::u16string share = U16(dir_.path() / "share") + platform_->PathSeparator();
  fs::create_directories(dir_.path() / "share");
  platform_->ConnectShare(share);
  platform_->WriteNewFile(share + u"JF101", "");
  platform_->DisconnectShare(share);
  EXPECT_TRUE(fs::exists(dir_.path() / "share" / "JF101"));
}

// An account in the address is refused before anything is read or asked, by
// an error that does not show it.
TEST_F(ShareLogonTest, AnAccountInTheAddressIsRefusedUnshown) {
  SetEnvironment("WEBEXAM_SMB_CREDENTIALS", dir_.path() / "none");
  for (const std::u16string share : {u"\\\\kaoshi:Secret-4711@teacher\\results\\",
                                     u"smb://kaoshi:Secret-4711@teacher/results/"}) {
    if (share.starts_with(u"smb:") && platform_->OnWindows()) continue;
    try {
      platform_->ConnectShare(share);
      ADD_FAILURE() << "connected";
    } catch (const PlatformError& error) {
      EXPECT_EQ(error.kind(), test::Kind::kAccountInAddress);
      EXPECT_EQ(std::string(error.what()).find("Secret-4711"), std::string::npos) << error.what();
    }
    platform_->DisconnectShare(share);
  }
}

#ifdef _WIN32
// A credentials file that cannot be read is never taken for none (the guest).
TEST_F(ShareLogonTest, AnUnreadableCredentialsFileRefusesTheConnection) {
  fs::create_directories(dir_.path() / "unreadable");
  SetEnvironment("WEBEXAM_SMB_CREDENTIALS", dir_.path() / "unreadable");
  EXPECT_TRUE(test::ThrowsPlatformError([&] { platform_->ConnectShare(u"\\\\teacher\\results\\"); },
                                        test::Kind::kDenied, dir_ / "unreadable"));
  platform_->DisconnectShare(u"\\\\teacher\\results\\");  // nothing was connected
}

// Without a network provider (Wine) the file operations reach the mapped share.
TEST_F(ShareLogonTest, WithoutANetworkProviderTheShareIsReachedAsBefore) {
  const std::optional<std::u16string> unc = platform_->Environment("WEBEXAM_TEST_UNC_SHARE");
  if (!unc) GTEST_SKIP() << "WEBEXAM_TEST_UNC_SHARE names no mapped UNC share";
  for (const char* account : {"none", "account"}) {
    test::WriteBytes(dir_.path() / "account", "username=teacher\npassword=x\n");
    SetEnvironment("WEBEXAM_SMB_CREDENTIALS", dir_.path() / account);
    platform_->ConnectShare(*unc);
    const std::u16string marker = *unc + u"logon-" + FromUtf8(account);
    platform_->WriteFile(marker, "");
    platform_->RemoveFile(marker);
    platform_->DisconnectShare(*unc);
  }
}

// A secret file's access list: protected, full access for SYSTEM and the
// Administrators alone.
TEST(Win32Share, SecretFilesGrantOnlySystemAndAdministrators) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
      kSecretFileAccess, SDDL_REVISION_1, &descriptor, nullptr));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PROTECTED);
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted));
  ASSERT_TRUE(present && acl != nullptr);
  ASSERT_EQ(acl->AceCount, 2);
  const WELL_KNOWN_SID_TYPE granted[] = {WinLocalSystemSid, WinBuiltinAdministratorsSid};
  for (DWORD i = 0; i < 2; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(::GetAce(acl, i, reinterpret_cast<void**>(&ace)));
    EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(ace->Header.AceFlags, 0);  // passed on to nothing
    EXPECT_EQ(ace->Mask, static_cast<DWORD>(FILE_ALL_ACCESS));
    EXPECT_TRUE(::IsWellKnownSid(&ace->SidStart, granted[i])) << i;
  }
  ::LocalFree(descriptor);
}

TEST(Win32Share, TheShareOfAUncPathIsItsServerAndFirstName) {
  EXPECT_EQ(UncShareOf(u"\\\\teacher\\results\\"), u"\\\\teacher\\results");
  EXPECT_EQ(UncShareOf(u"\\\\teacher\\results\\pages\\JF101.htm"), u"\\\\teacher\\results");
  EXPECT_EQ(UncShareOf(u"//10.0.0.1/results"), u"\\\\10.0.0.1\\results");
  EXPECT_EQ(UncShareOf(u"\\\\?\\UNC\\teacher\\results\\log"), u"\\\\teacher\\results");
  for (const char16_t* not_unc : {u"C:\\results\\", u"results\\", u"\\\\?\\C:\\results\\",
                                  u"\\\\.\\pipe\\x", u"\\\\teacher\\", u"\\\\teacher", u""}) {
    EXPECT_EQ(UncShareOf(not_unc), u"") << ToUtf8(not_unc);
  }
}
#endif

}  // namespace
}  // namespace webexam
