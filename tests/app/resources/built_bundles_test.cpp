#include <cstdlib>

#include "ResourceFixture.h"

namespace kestrel::testing {
namespace {

// The sample bundles that the build tool made from data/bundles load through the resource manager.
TEST_F(ResourceFixture, SampleBundlesFromTheBuildToolLoad) {
  // The tree's root: from the environment, else four folders above this test program.
  const char* env = std::getenv("KESTREL_BINARY_DIR");
  std::string bin = env ? env
                        : std::filesystem::read_symlink("/proc/self/exe")
                              .parent_path().parent_path().parent_path().parent_path().string();
  app::BundleCache::Settings s;
  s.packageRoot = std::string(bin) + "/data/StreamingAssets/bundles/main";
  cache().Configure(s);
  StartModules();
  ASSERT_NE(cache().GetIndex(), nullptr) << log_.Dump();
  auto title = rm().Load(" UI/../Text/Title.txt", app::AssetType::Named("TextAsset"));
  EXPECT_EQ(title, nullptr) << "not an indexed path";
  auto* raw = dynamic_cast<engine::RawAsset*>(rm().Load("Text/Title.txt", app::AssetType::Named("TextAsset")).get());
  ASSERT_NE(raw, nullptr) << log_.Dump();
  EXPECT_EQ(raw->text(), "title=Kestrel\n");
  EXPECT_TRUE(cache().FindRecord("common")->IsLoaded()) << "the dependency came first";
}

}  // namespace
}  // namespace kestrel::testing
