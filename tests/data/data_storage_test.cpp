// [SlimeFile][Store] The slime file store: folders and names, saving and
// loading, share strings, and the CommonUtils file and Base64 helpers.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "bench/nrbf_fixtures.h"
#include "data/DataStorage.h"
#include "data/NrbfDecoder.h"
#include "data/NrbfEncoder.h"
#include "data/SlimeDataFormatError.h"
#include "engine/core/Errors.h"
#include "engine/core/FaultPoint.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Texture2D.h"
#include "tests/data/NrbfCanon.h"
#include "tests/support/TempDir.h"
#include "util/Base64.h"
#include "util/ReadFromFile.h"

namespace {

using namespace slimetoy;
using namespace slimetoy::commonutils_io;
using engine::LogCapture;
using engine::LogLevel;
namespace fs = std::filesystem;

// Points the user and asset folders at two subfolders of one temporary folder. They are only named
// here, not created, which SavingWithoutAPathLogsAndWritesNothing relies on.
class DataStorageTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Paths::SetUserDataDir(tmp_.File("user"));
    engine::Paths::SetAssetDir(tmp_.File("assets"));
  }
  void TearDown() override {
    engine::Paths::SetUserDataDir("");
    engine::Paths::SetAssetDir("");
  }
  // The radius serves as a marker: the value read back tells which of several files was loaded.
  static MainData WithRadius(float r) {
    MainData d = nrbf_fixtures::Typical();
    d.fingerRadius = r;
    return d;
  }
  // Writes the encoded record straight to disk, past DataStorage::Save, so the loading tests do
  // not depend on saving. The folder is "user" or "assets".
  void Put(const std::string& folder, const std::string& name, const MainData& d) {
    engine::files::WriteAtomic(tmp_.File(folder + "/Slimes/" + name + ".sdata"), nrbf::Encode(d));
  }

  testsupport::TempDir tmp_;
};

TEST_F(DataStorageTest, PathsJoinTheFolders) {
  std::string user = tmp_.File("user"), assets = tmp_.File("assets");
  EXPECT_EQ(DataStorage::GetPersistentFname("Slime3"), user + "/Slimes/Slime3.sdata");
  EXPECT_EQ(DataStorage::GetAssetFname("Slime3"), assets + "/Slimes/Slime3.sdata");
  EXPECT_EQ(DataStorage::GetPersistentIconFname("Slime3"), user + "/Icons/Slime3.jpg");
  EXPECT_EQ(DataStorage::GetAssetIconFname("Slime3"), assets + "/Icons/Slime3.jpg");
  EXPECT_EQ(DataStorage::GetPersistentFilePath(), user + "/Slimes/");
  EXPECT_EQ(DataStorage::GetPersistentIconPath(), user + "/Icons/");
  EXPECT_STREQ(DataStorage::MATERIAL_PATH, "Materials/");
}

TEST_F(DataStorageTest, TheUsersFileWins) {
  Put("assets", "Both", WithRadius(1));
  Put("user", "Both", WithRadius(2));
  Put("assets", "Shipped", WithRadius(3));
  EXPECT_EQ(DataStorage::SolveSlimeFilename("Both"), DataStorage::GetPersistentFname("Both"));
  EXPECT_EQ(DataStorage::SolveSlimeFilename("Shipped"), DataStorage::GetAssetFname("Shipped"));
  // With no file in either folder the answer is still the asset path, so a caller gets a name to
  // report and the failure comes when the file is read.
  EXPECT_EQ(DataStorage::SolveSlimeFilename("Nowhere"), DataStorage::GetAssetFname("Nowhere"));
  LogCapture log;
  EXPECT_EQ(DataStorage::GetSlimeData("Both").fingerRadius, 2.0f);
  EXPECT_EQ(DataStorage::GetSlimeData("Shipped").fingerRadius, 3.0f);
  EXPECT_TRUE(log.Has(LogLevel::Info, "Loading slime data from: " + DataStorage::GetPersistentFname("Both")));
}

TEST_F(DataStorageTest, AMissingEmptyOrCorruptSlimeRaisesAfterLogging) {
  engine::files::WriteAtomic(tmp_.File("user/Slimes/Empty.sdata"), std::string());
  // The explicit length keeps the zero bytes: five control bytes and seven letters make 12.
  // Without it the string would end at the first zero and repeat the Empty case.
  engine::files::WriteAtomic(tmp_.File("user/Slimes/Corrupt.sdata"), std::string("\0\1\0\0\0garbage", 12));
  for (const char* name : {"Nowhere", "Empty", "Corrupt"}) {
    LogCapture log;
    EXPECT_THROW(DataStorage::GetSlimeData(name), SlimeDataFormatError) << name;
    // The path is logged before decoding is tried, so it is there for a failed load too.
    EXPECT_TRUE(log.Has(LogLevel::Info, "Loading slime data from: " + DataStorage::SolveSlimeFilename(name)));
    EXPECT_EQ(log.Count(LogLevel::Error, "Invalid slime data"), 1) << name;
  }
}

// Three cases: Slime1 is bad for the user but good as shipped, Mine is bad and has no shipped
// file, and Broken is bad in both folders.
TEST_F(DataStorageTest, ADamagedUserCopyGivesWayToTheShippedFile) {
  Put("assets", "Slime1", WithRadius(3));
  engine::files::WriteAtomic(tmp_.File("user/Slimes/Slime1.sdata"), std::string("\0\1\0\0\0garbage", 12));
  engine::files::WriteAtomic(tmp_.File("user/Slimes/Mine.sdata"), std::string("garbage"));
  engine::files::WriteAtomic(tmp_.File("assets/Slimes/Broken.sdata"), std::string("garbage"));
  engine::files::WriteAtomic(tmp_.File("user/Slimes/Broken.sdata"), std::string("garbage"));
  LogCapture log;
  EXPECT_EQ(DataStorage::GetSlimeData("Slime1").fingerRadius, 3.0f);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "The user's copy of the slime Slime1 cannot be decoded: " +
                                             DataStorage::GetPersistentFname("Slime1") + "; loading the shipped file " +
                                             DataStorage::GetAssetFname("Slime1") + " instead"));
  EXPECT_TRUE(log.Has(LogLevel::Info, "Loading slime data from: " + DataStorage::GetAssetFname("Slime1")));
  // A user slime with no shipped namesake, and a shipped file as bad as the copy, still fail.
  EXPECT_THROW(DataStorage::GetSlimeData("Mine"), SlimeDataFormatError);
  EXPECT_THROW(DataStorage::GetSlimeData("Broken"), SlimeDataFormatError);
  // Slime1 and Broken each warn before turning to the shipped file. Mine has none to turn to and
  // raises without this warning.
  EXPECT_EQ(log.Count(LogLevel::Warning, "cannot be decoded"), 2);
}

TEST_F(DataStorageTest, SaveWritesWholeFilesAndTheIcon) {
  std::string path = DataStorage::GetPersistentFname("Mine");
  DataStorage::Save(path, WithRadius(1));
  // Save is expected to store the icon bytes as given, so a few bytes that form no whole picture
  // will do.
  const std::vector<uint8_t> icon = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
  DataStorage::Save(path, WithRadius(5), icon);  // replaces the first
  EXPECT_EQ(DataStorage::GetSlimeData("Mine").fingerRadius, 5.0f);
  EXPECT_EQ(engine::files::ReadBytes(DataStorage::GetPersistentIconFname("Mine")), icon);
  EXPECT_EQ(engine::files::ListFiles(DataStorage::GetPersistentFilePath()), std::vector<std::string>{"Mine.sdata"})
      << "no temporary file is left behind";
}

TEST_F(DataStorageTest, AFailedSaveKeepsTheOldFile) {
  std::string path = DataStorage::GetPersistentFname("Kept");
  DataStorage::Save(path, WithRadius(1));
  // Kept as raw bytes, so the check after the failed save also notices a file that is damaged but
  // still decodes.
  std::vector<uint8_t> before = engine::files::ReadBytes(path);
  // The write fails once its temporary file is written, before the rename.
  engine::faults::SetHook([](std::string_view point) {
    if (point == "files.temporary-written") throw engine::IoError("No space left on device");
  });
  EXPECT_THROW(DataStorage::Save(path, WithRadius(2)), engine::IoError);
  // The hook is global: left in place it would make later atomic writes in this process fail.
  // EXPECT_THROW does not leave the test when it fails, so this line is reached either way.
  engine::faults::SetHook({});
  EXPECT_EQ(engine::files::ReadBytes(path), before);
  EXPECT_EQ(engine::files::ListFiles(DataStorage::GetPersistentFilePath()), std::vector<std::string>{"Kept.sdata"})
      << "the temporary file is removed";
}

TEST_F(DataStorageTest, SavingWithoutAPathLogsAndWritesNothing) {
  LogCapture log;
  DataStorage::Save("", WithRadius(1), std::vector<uint8_t>{1});
  DataStorage::SaveSlimeData("", WithRadius(1));
  EXPECT_EQ(log.Count(LogLevel::Error, "Missing file name"), 2);
  // Not even the folder may appear, since the fixture has not created it.
  EXPECT_FALSE(engine::files::Exists(tmp_.File("user")));
}

// The id is the local time as HHMMSS, followed by the fraction of the second in units of 100 ns,
// padded to seven digits, when that is not zero. For 123456700 ns the fraction is 1234567.
TEST(DataStorageNames, UniqueIdIsTheTimeOfDay) {
  const char* oldTz = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer that getenv returned.
  std::string saved = oldTz ? oldTz : "";
  setenv("TZ", "UTC", 1);
  // Makes the C library read TZ again, so that local time is UTC and the expected digits hold on
  // any machine.
  tzset();
  using namespace std::chrono;
  sys_seconds at = sys_days(year(2024) / 1 / 2) + hours(3) + minutes(4) + seconds(5);
  EXPECT_EQ(DataStorage::GetUniqueID(at), "030405");
  EXPECT_EQ(DataStorage::GetUniqueID(at + nanoseconds(123456700)), "0304051234567");
  // 100 ns is one unit, and the zeros in front keep the fraction at seven digits.
  EXPECT_EQ(DataStorage::GetUniqueID(at + nanoseconds(100)), "0304050000001");
  EXPECT_EQ(DataStorage::GetUniqueID(at + nanoseconds(99)), "030405") << "below 100 ns the fraction is zero";
  // An unset TZ is not the same as an empty one, so it is removed again rather than set to "".
  if (oldTz) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

// The number is the count of whole seconds left until 2100 begins in UTC. It shrinks as time
// passes, so among names with equally many digits the newer one sorts first.
TEST(DataStorageNames, SortableNameCountsSecondsTo2100) {
  using namespace std::chrono;
  sys_seconds y2100 = sys_days(year(2100) / 1 / 1);
  EXPECT_EQ(DataStorage::GetSortableFilename("p", "", y2100 - seconds(1)), "p1");
  // Half a second before the end is cut down to 0, not rounded up to 1.
  EXPECT_EQ(DataStorage::GetSortableFilename("p", "", y2100 - milliseconds(500)), "p0");
  EXPECT_EQ(DataStorage::GetSortableFilename("p", ".x", y2100 - seconds(90)), "p90.x");
  // From 1970 to 2100 there are 47482 days of 86400 seconds, which makes 4102444800.
  EXPECT_EQ(DataStorage::GetSortableFilename("", "", sys_seconds{}), "4102444800");
  std::string user = DataStorage::CreateUserFname();
  ASSERT_TRUE(user.starts_with("_custom_"));
  // The prefix "_custom_" is eight characters long. What follows must have room for a six-digit
  // time of day and a ten-digit count of seconds.
  std::string digits = user.substr(8);
  EXPECT_TRUE(digits.size() >= 6 + 10 && digits.find_first_not_of("0123456789") == std::string::npos) << user;
}

// --- share strings -----------------------------------------------------------

std::vector<uint8_t> RawInflate(const std::vector<uint8_t>& in) {
  z_stream z{};
  // Negative window bits select raw deflate data, without the zlib header and checksum.
  inflateInit2(&z, -15);
  // The output is limited to 1 MiB. Longer data does not reach Z_STREAM_END in the single call
  // below and comes back empty, just like corrupt or cut-off data.
  std::vector<uint8_t> out(1 << 20);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int rc = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return rc == Z_STREAM_END ? out : std::vector<uint8_t>{};
}

// Makes a share string with zlib directly, so the import tests can wrap arbitrary bytes and choose
// the compression level.
std::string ShareOf(const std::vector<uint8_t>& fileBytes, int level = 6) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives room for the worst case, which lets one deflate call with Z_FINISH complete
  // the stream.
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(fileBytes.size())));
  z.next_in = const_cast<Bytef*>(fileBytes.data());
  z.avail_in = static_cast<uInt>(fileBytes.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return Base64UriSafeEncode(out);
}

TEST_F(DataStorageTest, ShareStringRoundTrip) {
  MainData original = nrbf_fixtures::BigTexture();
  Put("assets", "Shipped", original);
  std::string share = DataStorage::GetBase64CompressedSlimeData("Shipped");
  EXPECT_EQ(share.find_first_of("+/="), std::string::npos) << "URL-safe, unpadded";
  EXPECT_EQ(RawInflate(Base64UriSafeDecode(share)), engine::files::ReadBytes(DataStorage::GetAssetFname("Shipped")))
      << "a standard raw inflater reads the file back";
  EXPECT_EQ(nrbf_test::Canon(DataStorage::CreateSlimeDataFromBase64Compressed(share)), nrbf_test::Canon(original));
}

TEST_F(DataStorageTest, SharingAMissingSlimeFails) {
  try {
    DataStorage::GetBase64CompressedSlimeData("Nope");
    FAIL();
  } catch (const engine::FileNotFoundError& e) {
    // The message carries the slime's name as the caller gave it, not the path that was tried.
    EXPECT_STREQ(e.what(), "Unable to open file: Nope");
  }
}

// Each case gets past the checks before its own: text length, alphabet, deflate data,
// completeness, then inflated size. The last check, below the loop, fails only in decoding the
// record.
TEST(ShareImport, RefusesBadInput) {
  LogCapture log;
  // One byte over the limit. Zeros compress to very little, so the share string is short and only
  // its inflated size gives it away.
  std::vector<uint8_t> bomb(DataStorage::kMaxShareInflatedSize + 1, 0);
  std::vector<uint8_t> notASlime = {1, 2, 3, 4, 5};
  struct Case {
    const char* name;
    std::string share;
    const char* message;
  };
  // A length of 5 leaves one character over after a group of four, and its 6 bits cannot make a
  // byte.
  for (const Case& c : {Case{"FiveCharacters", "abcde", "1 modulo 4"},
                        Case{"NotBase64", "ab$d", "unexpected character"},
                        Case{"NotDeflate", Base64UriSafeEncode(std::vector<uint8_t>{0xFF, 0xFF, 0xFF}), "Invalid share string"},
                        Case{"CutOff", ShareOf(nrbf::Encode(MainData{})).substr(0, 40), "cut off"},
                        Case{"TooLarge", ShareOf(bomb, 9), "refusing it"}}) {
    try {
      DataStorage::CreateSlimeDataFromBase64Compressed(c.share);
      // ADD_FAILURE notes the failure and goes on, so the remaining cases still run.
      ADD_FAILURE() << c.name << " imported";
    } catch (const engine::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
  EXPECT_THROW(DataStorage::CreateSlimeDataFromBase64Compressed(ShareOf(notASlime)), SlimeDataFormatError);
}

// --- CommonUtils helpers -----------------------------------------------------

TEST(CommonUtilsBase64, Variants) {
  // The bits of FB FF split into 62, 63 and, filled up with two zeros, 60: the characters "-", "_"
  // and "8".
  EXPECT_EQ(Base64UriSafeEncode(std::vector<uint8_t>{0xFB, 0xFF}), "-_8");
  EXPECT_EQ(Base64UriSafeDecode("-_8"), (std::vector<uint8_t>{0xFB, 0xFF}));
  EXPECT_EQ(Base64UriSafeDecode("-_8="), (std::vector<uint8_t>{0xFB, 0xFF})) << "padded text is taken too";
  EXPECT_THROW(Base64UriSafeDecode("abcde"), engine::FormatError);
  EXPECT_EQ(Base64Encode("Slime ✓"), "U2xpbWUg4pyT");
  EXPECT_EQ(Base64Decode("U2xpbWUg4pyT"), "Slime ✓");
  // The last six bits of "?>?" are 63, which gives the slash that the NoSlash variant writes as an
  // underscore.
  EXPECT_EQ(Base64Encode("?>?"), "Pz4/");
  EXPECT_EQ(Base64NoSlashEncode("?>?"), "Pz4_");
  EXPECT_EQ(Base64NoSlashDecode("Pz4_"), "?>?");
  EXPECT_EQ(Base64Encode("a"), "YQ==");
  // Unlike the URL-safe decoder, this one insists on full padding, and only at the end.
  EXPECT_THROW(Base64Decode("YQ="), engine::FormatError);
  EXPECT_THROW(Base64Decode("Y=Q="), engine::FormatError);
  EXPECT_EQ(Base64Decode("/w=="), "\xEF\xBF\xBD") << "bytes that are not UTF-8 become U+FFFD";
}

// A label is accepted with either the slash or the underscore. Text that cannot be decoded gives
// an empty label and a warning instead of an exception.
TEST(CommonUtilsBase64, DecodeSlimeLabel) {
  LogCapture log;
  EXPECT_EQ(DataStorage::DecodeSlimeLabel("Pz4/"), "?>?");
  EXPECT_EQ(DataStorage::DecodeSlimeLabel("Pz4_"), "?>?");
  EXPECT_EQ(DataStorage::DecodeSlimeLabel("not base64!"), "");
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Invalid label format: not base64!"));
}

TEST(CommonUtilsReadFromFile, UrlRules) {
  EXPECT_EQ(FileUrl("jar:file:///app.apk!/assets/Slimes/A.sdata"), "jar:file:///app.apk!/assets/Slimes/A.sdata");
  EXPECT_EQ(FileUrl("File:///data/A.sdata"), "File:///data/A.sdata");
  EXPECT_EQ(FileUrl("/data/A.sdata"), "File:///data/A.sdata");
  EXPECT_EQ(FileUrl("file:///data/A.sdata"), "File://file:///data/A.sdata") << "the prefix test is case-sensitive";
}

TEST(CommonUtilsReadFromFile, Reads) {
  testsupport::TempDir tmp;
  std::string path = tmp.File("a.txt");
  engine::files::WriteAtomic(path, std::string("slime"));
  // A plain path, a URL with an empty host and one with localhost all name the same file.
  for (const std::string& name : {path, "File://" + path, "File://localhost" + path}) {
    ReadResult r = ReadFromFile(name);
    EXPECT_TRUE(r.Ok()) << name << ": " << r.error;
    EXPECT_EQ(r.Text(), "slime") << name;
  }
  // Failures are reported in the result, not thrown, and leave no bytes behind.
  ReadResult missing = ReadFromFile(tmp.File("missing.txt"));
  EXPECT_FALSE(missing.Ok());
  EXPECT_TRUE(missing.bytes.empty());
  EXPECT_FALSE(ReadFromFile("jar:file:///app.apk!/a.txt").Ok());
  EXPECT_EQ(ReadFromFile(path).Image(), nullptr) << "text is no image";

  // An icon read this way also comes as an image.
  engine::Texture2D icon(3, 2, false);
  icon.SetPixels(std::vector<engine::Rgba>(6, engine::Rgba(0, 0, 1, 1)));
  std::string png = tmp.File("icon.png");
  engine::files::WriteAtomic(png, engine::ImageCodec::EncodePng(icon));
  auto image = ReadFromFile(png).Image();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Width(), 3);
  EXPECT_EQ(image->Height(), 2);
  // This is the last pixel of a 3 by 2 image. PNG is lossless and the channels are 0 or 1, so an
  // exact comparison works.
  EXPECT_EQ(image->GetPixel(2, 1), engine::Rgba(0, 0, 1, 1));
}

}  // namespace
