// DataDirectory with background writes, as the game runs it: the caller never waits for the
// disk, yet reads, removals and the end of the process see every replace handed over.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log/debug_log.h"
#include "platform/storage/data_directory.h"
#include "support/game_harness.h"
#include "support/small_disk.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// What is on disk, read past the DataDirectory.
std::optional<std::string> OnDisk(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class BackgroundWritesTest : public ::testing::Test {
 protected:
  BackgroundWritesTest() : log_(LogLevel::Off) {
    log_.SetCapture(true);
    files_ = std::make_unique<DataDirectory>(temp_.path() / "data", log_);
    EXPECT_TRUE(files_->Prepare());
    files_->StartBackgroundWrites();
  }
  fs::path Path(const char* name) { return temp_.path() / "data" / name; }

  testing_support::TempDir temp_;
  DebugLog log_;
  std::unique_ptr<DataDirectory> files_;
};

TEST_F(BackgroundWritesTest, ReadsSeeTheLatestAndFlushPutsItOnDisk) {
  for (int i = 0; i < 2000; ++i) {
    ASSERT_TRUE(files_->ReplaceAtomically("product_1.json", "count " + std::to_string(i)));
    ASSERT_TRUE(files_->ReplaceAtomically("product_2.json", "other " + std::to_string(i)));
    // Whatever the writer is doing, a read gives what was handed over last.
    ASSERT_EQ(files_->Read("product_1.json"), "count " + std::to_string(i));
  }
  EXPECT_TRUE(files_->Exists("product_2.json"));
  EXPECT_TRUE(files_->Flush());
  EXPECT_FALSE(files_->write_failing());
  EXPECT_EQ(OnDisk(Path("product_1.json")), "count 1999");
  EXPECT_EQ(OnDisk(Path("product_2.json")), "other 1999");
  EXPECT_EQ(Names(temp_.path() / "data"),
            (std::vector<std::string>{"product_1.json", "product_2.json"}));  // no temporaries
  EXPECT_TRUE(log_.TakeCaptured().empty());
  // Refused names are refused at once, as without the writer.
  EXPECT_FALSE(files_->ReplaceAtomically("../escape.json", "x"));
}

TEST_F(BackgroundWritesTest, RemoveAndMoveAsideWinOverWaitingReplaces) {
  ASSERT_TRUE(files_->ReplaceAtomically("order.json", "{}"));
  ASSERT_TRUE(files_->Remove("order.json"));
  EXPECT_FALSE(files_->Exists("order.json"));
  ASSERT_TRUE(files_->ReplaceAtomically("dish_3.json", "broken"));
  ASSERT_TRUE(files_->MoveAside("dish_3.json"));
  EXPECT_FALSE(files_->Exists("dish_3.json"));
  EXPECT_EQ(files_->Read("dish_3.json.corrupt"), "broken");
  files_.reset();  // a replace that was still waiting would bring a file back here
  EXPECT_EQ(Names(temp_.path() / "data"), (std::vector<std::string>{"dish_3.json.corrupt"}));
}

TEST_F(BackgroundWritesTest, TheEndOfTheProcessWritesWhatWaits) {
  for (int id = 0; id < 28; ++id)
    ASSERT_TRUE(files_->ReplaceAtomically("product_" + std::to_string(id) + ".json",
                                          "record " + std::to_string(id)));
  files_.reset();
  for (int id = 0; id < 28; ++id) {
    std::string name = "product_" + std::to_string(id) + ".json";
    EXPECT_EQ(OnDisk(temp_.path() / "data" / name), "record " + std::to_string(id)) << name;
  }
}

TEST(BackgroundWritesOnASmallDisk, AFullDiskKeepsTheContentUntilItCanBeWritten) {
  testing_support::SmallDisk disk(1 << 20);
  if (!disk.ok()) GTEST_SKIP() << disk.reason();
  DebugLog log(LogLevel::Off);
  log.SetCapture(true);
  DataDirectory files(disk.path() / "data", log);
  ASSERT_TRUE(files.Prepare());
  files.StartBackgroundWrites();
  ASSERT_TRUE(files.ReplaceAtomically("order.json", "{\"old\": true}"));
  ASSERT_TRUE(files.Flush());
  disk.Fill();
  log.TakeCaptured();

  const std::string big(200000, 'x');
  EXPECT_TRUE(files.ReplaceAtomically("order.json", big));  // handed over
  EXPECT_FALSE(files.Flush());
  EXPECT_TRUE(files.write_failing());
  EXPECT_FALSE(log.TakeCaptured().empty());  // the failure is logged, on this thread
  EXPECT_EQ(files.Read("order.json"), big);  // the game goes on with what it wrote
  EXPECT_EQ(OnDisk(files.PathOf("order.json")), "{\"old\": true}");  // the old file is whole

  disk.Free();
  EXPECT_TRUE(files.Flush());  // written again, now that there is room
  EXPECT_FALSE(files.write_failing());
  EXPECT_EQ(OnDisk(files.PathOf("order.json")), big);
}

}  // namespace
}  // namespace platform
