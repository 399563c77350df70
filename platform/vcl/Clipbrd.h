// The clipboard: Unicode text and a picture (a metafile recording), put there
// by the system and read back by the host or a test.
//
// As on the platform, the formats put between one Open and its Close replace
// whatever the clipboard held before, once, at the first of them; a format
// put without an Open opens and closes the clipboard around itself, so it
// replaces everything. Open and Close nest. The picture can be written as a
// PNG image (painted through cairo, on white) or as an SVG picture of its own
// size. Every call is guarded by one mutex, so a host may read on another
// thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/vcl/Graphics.h"

namespace cv {

class TClipboard {
public:
    void Open();
    // A Close without an Open does nothing.
    void Close();
    // Empties the clipboard.
    void Clear();

    void SetAsText(const std::u16string& text);
    // The text; empty when the clipboard holds none.
    std::u16string AsText() const;
    bool HasText() const;

    // A copy of the picture is kept.
    void SetPicture(const TMetafile& picture);
    bool HasPicture() const;
    // A copy of the picture; an empty metafile when there is none.
    TMetafile Picture() const;
    // False when there is no picture, its size is empty or cairo failed.
    bool SavePictureAsPNG(const std::u16string& file_name) const;
    bool SavePictureAsSVG(const std::u16string& file_name) const;

    // Counts every change of the contents.
    uint32_t SequenceNumber() const;

private:
    std::unique_ptr<TMetafile> PictureCopy() const;
    void BeginChange();
    void EndChange();

    mutable std::mutex mutex_;
    int32_t open_count_ = 0;
    bool emptied_ = false;  // within the current Open
    bool has_text_ = false;
    std::u16string text_;
    std::unique_ptr<TMetafile> picture_;
    uint32_t sequence_ = 0;
};

// The process's one clipboard.
TClipboard& Clipboard();

}  // namespace cv
