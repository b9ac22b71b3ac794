/*
 * Compares the pages built into the program with the files of the UI build folder. Every file must
 * be served unchanged, any path that is not in the bundle gets the main document, and the type
 * follows the file's ending.
 */
#include "app/page_bundle.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace zentrivo {
namespace {

namespace fs = std::filesystem;

// Binary mode matters on Windows, where text mode would turn CR LF into LF and spoil the byte
// comparison.
std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

TEST(PageBundle, ServesEveryBuiltFileByteForByte) {
    const fs::path dist = ZENTRIVO_UI_DIST_DIR;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        ++files;
        const std::string path = "/" + fs::relative(entry.path(), dist).generic_string();
        SCOPED_TRACE(path);
        EXPECT_EQ(serve_page_asset(path).content, read_bytes(entry.path()));
    }
    // The loop above finds files missing from the bundle; equal counts also rule out entries with
    // no file behind them.
    EXPECT_EQ(files, PAGE_BUNDLE.size());
}

TEST(PageBundle, AnswersUnknownPathsWithTheDocument) {
    const std::string document = serve_page_asset("/index.html").content;
    ASSERT_FALSE(document.empty());
    // Even the document's own path falls back when a query or fragment is attached, and so does an
    // empty path.
    for (const char* path : {"/", "/settings", "/assets/missing.js", "", "/index.html?x=1#y"}) {
        SCOPED_TRACE(path);
        const PageAsset asset = serve_page_asset(path);
        EXPECT_EQ(asset.content, document);
        EXPECT_EQ(asset.mime_type, "text/html; charset=utf-8");
    }
}

TEST(PageBundle, NamesTheTypeOfEachFile) {
    for (const BundleEntry& entry : PAGE_BUNDLE) {
        const PageAsset asset = serve_page_asset(entry.path);
        SCOPED_TRACE(std::string(entry.path));
        if (entry.path.ends_with(".js")) {
            EXPECT_EQ(asset.mime_type, "text/javascript; charset=utf-8");
        } else if (entry.path.ends_with(".css")) {
            EXPECT_EQ(asset.mime_type, "text/css; charset=utf-8");
        } else if (entry.path.ends_with(".png")) {
            EXPECT_EQ(asset.mime_type, "image/png");
        }
    }
}

} // namespace
} // namespace zentrivo
