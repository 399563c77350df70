/*
 * Keeps one image list per image dimension in a file-local array that holds lists only between
 * this unit's initialization and finalization. Outside that span every lookup gives nullptr, and
 * the setters attach that nullptr as the control's Images. ImageListMain turns GlobalImageHeight
 * into a dimension, stores it in GlobalImageDimension and returns that list; the menu, bar, pager
 * and button setters attach it and take their image index from ToolImageIndex.
 * LoadupAllTheImageLists refills the lists from PNG strips, while ComputeMASTER_16_ConstsForIcons
 * reads command names and numbers from a source text on its own.
 */
#include "styledcontrols/tool_imagelist_master.h"

#include <array>
#include <climits>
#include <cmath>
#include <filesystem>
#include <unordered_set>

#include "platform/vcl/CairoCanvas.h"
#include "platform/vcl/ClassKinds.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/UserFolders.h"
#include "runtime/identity/logging_utilities.h"
#include "suite/runtimepack2/Tool_image_basics.h"

namespace cv {

namespace {

std::array<std::unique_ptr<TImageList>, kImageDimensionCount> image_lists;

// The index depends on GlobalImageHeight as well as on the tool image, so it follows the same
// height that ImageListMain uses.
int32_t ToolImageIndex(int32_t tool_image) { return ImageListMainNum(tool_image, GlobalImageHeight); }

bool StartsWith(std::u16string_view s, std::u16string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Either case of c and m is accepted but the underscore is required, so "Cm_x" counts and "cmx"
// does not.
bool StartsWithCommandPrefix(std::u16string_view name) {
    return name.size() >= 3 && (name[0] == u'c' || name[0] == u'C') &&
           (name[1] == u'm' || name[1] == u'M') && name[2] == u'_';
}

void ReplaceAll(std::u16string& s, std::u16string_view from, std::u16string_view to) {
    // Searching resumes where the inserted text starts, so a blank left just before it is not
    // joined in the same pass; the caller repeats the call for that.
    for (size_t at = s.find(from); at != std::u16string::npos; at = s.find(from, at))
        s.replace(at, from.size(), to);
}

}  // namespace

TCustomImageList* ImageLists(int32_t dimension) {
    if (dimension < 0 || dimension >= kImageDimensionCount) return nullptr;
    return image_lists[static_cast<size_t>(dimension)].get();
}

TCustomImageList* ImageListMain() {
    // Writes the shared GlobalImageDimension on every call, so each caller also refreshes that
    // global for code that reads it.
    GlobalImageDimension = IntegerToImageDimension(GlobalImageHeight);
    return ImageLists(GlobalImageDimension);
}

TCustomImageList* ImageListMain_Times(float factor) {
    // nearbyint rounds in the current rounding mode, by default halves to even; height 24 with
    // factor 1.5 gives 36, which maps to dimension 4.
    const double scaled = std::nearbyint(static_cast<double>(GlobalImageHeight) * factor);
    // Beyond 32 bits (or not a number) counts as a value of no size.
    const int32_t value = scaled >= INT32_MIN && scaled <= INT32_MAX ? static_cast<int32_t>(scaled) : -1;
    return ImageLists(IntegerToNearestImageDimension(value));
}

int32_t IntegerToNearestImageDimension(int32_t value) {
    // The least value of dimensions 1 to 7; 112 and above fall back to 1.
    static constexpr std::array<int32_t, 7> kLeast = {18, 22, 27, 36, 44, 56, 80};
    if (value < 0 || value >= 112) return 1;
    // Counts how many lower bounds the value reaches: 30 passes 18, 22 and 27 but not 36, giving
    // dimension 3; 17 passes none, giving 0.
    int32_t dimension = 0;
    while (dimension < static_cast<int32_t>(kLeast.size()) && value >= kLeast[static_cast<size_t>(dimension)])
        ++dimension;
    return dimension;
}

int32_t IntegerToNearestImageHeight(int32_t value) {
    return ImageDimensionToInteger(IntegerToNearestImageDimension(value));
}

std::u16string ImageListFileName(int32_t dimension) {
    const std::filesystem::path folder = ToPath(UserFolders().ProgramFileName()).parent_path();
    const std::string name = "ImageListMain" + std::to_string(ImageDimensionToInteger(dimension)) + ".res";
    return FromPath(folder / name);
}

bool LoadImageListFromStrip(const std::u16string& fname, int32_t size, TCustomImageList& list) {
    TBitmap strip;
    // Every check runs before Clear, so any rejection leaves the list's old images in place.
    if (size <= 0 || !LoadBitmapFromPNG(fname, strip)) return false;
    // Size 16 with a strip 48 pixels wide gives three images, while a strip 50 wide is rejected; a
    // zero-width strip passes and empties the list.
    if (strip.Height() != size || strip.Width() % size != 0) return false;
    const int32_t count = strip.Width() / size;
    list.Clear();
    list.Width = size;
    list.Height = size;
    for (int32_t k = 0; k < count; ++k) {
        TBitmap image(size, size);
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x) image.SetPixel(x, y, strip.Pixel(k * size + x, y));
        list.Add(std::move(image));
    }
    return true;
}

int32_t LoadupAllTheImageLists() {
    int32_t loaded = 0;
    for (int32_t d = 0; d < kImageDimensionCount; ++d) {
        TCustomImageList* list = ImageLists(d);
        if (list == nullptr) continue;
        const std::u16string fname = ImageListFileName(d);
        std::error_code ec;
        // The error_code overload keeps a filesystem error from throwing; such a file is treated
        // as absent and is not logged.
        if (!std::filesystem::is_regular_file(ToPath(fname), ec)) continue;
        if (LoadImageListFromStrip(fname, ImageDimensionToInteger(d), *list))
            ++loaded;
        else if (keeping_log)
            AddToLogFile(u"image list not read: " + fname);
    }
    return loaded;
}

bool GetABitmap(int32_t image_number, TBitmap& bitmap) {
    const TCustomImageList* list = ImageListMain();
    // False as well while the unit is stopped, since ImageListMain then gives nullptr; the list's
    // own GetBitmap settles an out-of-range number.
    return list != nullptr && list->GetBitmap(image_number, bitmap);
}

std::vector<TMenuItem*> AllMenuItemsAsList(const TMenu& menu) {
    std::vector<TMenuItem*> items;
    std::unordered_set<const TMenuItem*> seen;
    // Depth first with an explicit stack: children pushed last first.
    std::vector<TMenuItem*> pending;
    const TMenuItem* root = menu.Items();
    // Pushing children in reverse makes the first child pop first, so the result keeps menu order;
    // the root item itself is never listed.
    for (int32_t i = root->Count() - 1; i >= 0; --i) pending.push_back(root->Items(i));
    while (!pending.empty()) {
        TMenuItem* item = pending.back();
        pending.pop_back();
        // An item reached a second time through another parent is skipped, and its subtree is not
        // pushed again.
        if (!seen.insert(item).second) continue;
        // A separator stays out of the result, but its children are still walked.
        if (!item->IsLine()) items.push_back(item);
        for (int32_t i = item->Count() - 1; i >= 0; --i) pending.push_back(item->Items(i));
    }
    return items;
}

std::vector<TMenuItem*> GetImagesListOfMenuItems(TMenu& menu) {
    menu.Images = ImageListMain();
    std::vector<TMenuItem*> items = AllMenuItemsAsList(menu);
    for (TMenuItem* item : items) {
        // The magnitude taken unsigned, so the least tag has one too.
        const uint32_t magnitude = item->Tag < 0 ? 0u - static_cast<uint32_t>(item->Tag)
                                                 : static_cast<uint32_t>(item->Tag);
        item->ImageIndex = ToolImageIndex(static_cast<int32_t>(std::min<uint32_t>(magnitude, INT32_MAX)));
    }
    return items;
}

void SetImagesForListOfMenuItems(TMenu& menu) { GetImagesListOfMenuItems(menu); }

void SetImagesAndNumberForToolbarButton(TToolBar& bar, TControl* control, int32_t tool_image) {
    auto* button = dynamic_cast<TToolButton*>(control);
    if (button == nullptr) return;
    bar.Images = ImageListMain();
    button->ImageIndex = ToolImageIndex(tool_image);
}

void SetImagesAndNumberForStatusBarPanel(TAdvOfficeStatusBar& bar, int32_t panel,
                                         int32_t tool_image) {
    bar.Images = ImageListMain();
    if (panel >= 0 && panel < bar.Panels.Count()) bar.Panels[panel].ImageIndex = ToolImageIndex(tool_image);
}

void SetImagesAndNumberForAdvOfficePager(TAdvOfficePager& pager, TAdvOfficePage& page,
                                         int32_t tool_image) {
    pager.Images = ImageListMain();
    page.ImageIndex = ToolImageIndex(tool_image);
}

void SetImagesAndNumberForButton(TControl* control, int32_t tool_image) {
    const auto give = [tool_image](auto* button) {
        button->Images = ImageListMain();
        button->ImageIndex = ToolImageIndex(tool_image);
    };
    if (control == nullptr) return;
    // The class-name test alone picks the branch: a control of kind TCustomButton that is no
    // TButton gets nothing, and it is never tried as a glow or tool button.
    if (IsKindOf(control, u"TCustomButton")) {
        if (auto* button = dynamic_cast<TButton*>(control)) give(button);
    } else if (auto* glow = dynamic_cast<TAdvCustomGlowButton*>(control)) {
        give(glow);
    } else if (auto* tool = dynamic_cast<TAdvToolButton*>(control)) {
        give(tool);
    }
}

std::unique_ptr<TStringList> ComputeMASTER_16_ConstsForIcons(const std::u16string& fname) {
    std::vector<std::u16string> lines;
    {
        TStringList text;
        text.LoadFromFile(fname);
        lines.reserve(static_cast<size_t>(text.Count()));
        for (int32_t i = 0; i < text.Count(); ++i) lines.push_back(Trim(text[i]));
    }
    for (size_t i = 1; i < lines.size(); ++i)
        if (StartsWith(lines[i], u"// *** assumes this routine placed just after")) {
            lines.resize(i - 1);
            break;
        }
    // Searching backward finds the last such heading; it and every line above it are blanked, then
    // removed along with the blank lines by the erase below.
    for (size_t i = lines.size(); i-- > 0;)
        if (StartsWith(lines[i], u"{ Master_ImageListNumbers")) {
            for (size_t k = 0; k <= i; ++k) lines[k].clear();
            break;
        }
    std::erase_if(lines, [](const std::u16string& s) { return s.empty(); });
    for (std::u16string& line : lines) {
        // Each replacement may join a blank to the next one.
        while (line.find(u" ,") != std::u16string::npos) ReplaceAll(line, u" ,", u",");
        while (line.find(u" :") != std::u16string::npos) ReplaceAll(line, u" :", u":");
    }

    auto result = std::make_unique<TStringList>();
    // Without a cm_CorvaneTag line the scan starts at the first kept line.
    size_t first = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (StartsWith(lines[i], u"cm_CorvaneTag")) {
            first = i;
            break;
        }
    for (size_t i = first; i < lines.size(); ++i) {
        const std::u16string& line = lines[i];
        // Only the first colon splits the line, so a later colon stays in the number text and
        // makes it fail to parse.
        const size_t colon = line.find(u':');
        if (colon == std::u16string::npos) continue;
        int32_t number = 0;
        if (!TryStrToInt(Trim(std::u16string_view(line).substr(colon + 1)), number) || number < 0)
            continue;
        const std::u16string names = Trim(std::u16string_view(line).substr(0, colon));
        size_t start = 0;
        // Using <= lets the piece after the last comma be read too; "cm_Open,cm_Save:12" records
        // both names with 12, and an empty piece fails the prefix test.
        while (start <= names.size()) {
            size_t comma = names.find(u',', start);
            if (comma == std::u16string::npos) comma = names.size();
            const std::u16string name = Trim(std::u16string_view(names).substr(start, comma - start));
            if (StartsWithCommandPrefix(name)) result->AddObjectInt(name, number);
            start = comma + 1;
        }
    }
    return result;
}

void tool_imagelist_master_initialization() {
    // Assigning fresh lists discards any earlier ones, so a second start empties them again.
    for (auto& list : image_lists) list = std::make_unique<TImageList>();
}

void tool_imagelist_master_finalization() {
    for (auto& list : image_lists) list.reset();
}

}  // namespace cv
