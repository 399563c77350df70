// A temporary cache folder, a fresh settings buffer and helpers that write
// the tag cache files the handler loads.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus/input/TagHandlingGeneral.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/logging_utilities.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "tests/support/temp_folder.h"

namespace cv::testing_support {

// The locale that every handler and list in these tests is built with, always together with code
// page 1252.
inline constexpr LCID kTagTestLocale = 0x0409;

// Little-endian bytes of the cache files, built field by field.
struct CacheBytes {
    // The accumulated bytes; every helper appends to the end and returns *this so calls can be
    // chained.
    Bytes b;
    CacheBytes& i32(int32_t v) { return raw(&v, 4); }
    CacheBytes& i16(int16_t v) { return raw(&v, 2); }
    CacheBytes& u16(uint16_t v) { return raw(&v, 2); }
    CacheBytes& u8(uint8_t v) { return raw(&v, 1); }
    CacheBytes& zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    // Writes the length in UTF-16 units as an int32, then two bytes per unit, with no terminator;
    // "ab" gives 4 + 4 = 8 bytes.
    CacheBytes& str(const std::u16string& s) {
        i32(static_cast<int32_t>(s.size()));
        return raw(s.data(), s.size() * 2);
    }
    // The 12 bytes every version stores.
    CacheBytes& head(uint8_t type, int16_t partner, bool media, int32_t fg, int32_t bg) {
        // The field sizes add up as 1 + 2 + 1 + 4 + 4 = 12 bytes, and media is stored as 0 or 1.
        return u8(type).i16(partner).u8(media ? 1 : 0).i32(fg).i32(bg);
    }
    CacheBytes& raw(const void* p, size_t n) {
        const auto* q = static_cast<const uint8_t*>(p);
        b.insert(b.end(), q, q + n);
        return *this;
    }
};

class TagHandlerTest : public TempFolderTest {
protected:
    TagHandlerTest() : TempFolderTest("tag_handler_") {}
    // Points my_temp_path at this test's folder, with a trailing "/", so the caches written by the
    // Save helpers and read by the Load calls stay per test; the old path is saved for TearDown.
    void SetUp() override {
        TempFolderTest::SetUp();
        ResetTokenpool();
        saved_temp_path_ = my_temp_path;
        my_temp_path = FromPath(dir_) + u"/";
    }
    void TearDown() override {
        my_temp_path = saved_temp_path_;
        // Logging state is global and the log test turns it on, so it is reset here before later
        // tests run.
        keeping_log = false;
        SetLogFilename(u"");
        ResetTokenpool();
        TempFolderTest::TearDown();
    }

    // Writes the cache file of each list from user-file lines.
    static void SaveKeepTags(const std::vector<std::u16string>& lines) {
        TTagsToKeepList list(kTagTestLocale, 1252);
        for (const auto& l : lines) list.AddFromUserLine(l);
        ASSERT_TRUE(list.SavedToTempfile());
    }
    static void SaveExcludeTags(const std::vector<std::u16string>& lines) {
        TTagsToDeleteList list(kTagTestLocale, 1252);
        for (const auto& l : lines) list.AddFromUserLine(l);
        ASSERT_TRUE(list.SavedToTempfile());
    }
    static void SaveEntities(const std::vector<std::u16string>& lines) {
        TTagsToTranslateList list(kTagTestLocale, 1252);
        for (const auto& l : lines) list.AddFromUserLine(l);
        ASSERT_TRUE(list.SavedToTempfile());
    }
    // Marks every kind modified and wanted (or not).
    static void WantAll(bool wanted) {
        SetTagsWanted(wanted);
        SetTagsExcludeWanted(wanted);
        SetTagsTranslateWanted(wanted);
        SetTagModified(true);
        SetTagsExcludeModified(true);
        SetTagTranslateModified(true);
    }

private:
    std::u16string saved_temp_path_;
};

}  // namespace cv::testing_support
