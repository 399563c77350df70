/*
 * Checks that a UNC name counts as a network share and that the temporary folder, a missing path
 * and an empty name do not.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/vcl/SysUtils.h"
#include "platform/win/Network.h"

using namespace cv;

namespace {

TEST(Network, UncNamesAndLocalFolders) {
    EXPECT_FALSE(RemoteSession());
    EXPECT_TRUE(PathIsOnNetworkShare(u"\\\\server\\share\\file.txt"));
    EXPECT_FALSE(PathIsOnNetworkShare(FromPath(std::filesystem::temp_directory_path())));
    EXPECT_FALSE(PathIsOnNetworkShare(u"/no/such/folder/at/all"));
    EXPECT_FALSE(PathIsOnNetworkShare(u""));
}

}  // namespace
