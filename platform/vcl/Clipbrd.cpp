/*
 * Keeps the clipboard's text and picture behind one mutex. Each setter runs BeginChange, which may
 * clear the old contents, and then EndChange, which bumps the sequence number. Open and Close keep
 * a nesting count so that only the first change inside an Open clears, and the picture savers work
 * on a copy taken under the lock.
 */
#include "platform/vcl/Clipbrd.h"

#include "platform/vcl/CairoCanvas.h"

namespace cv {

void TClipboard::Open() {
    std::lock_guard lock(mutex_);
    // The outermost Open resets emptying, so the first format put inside it still clears what
    // earlier calls left.
    if (open_count_++ == 0) emptied_ = false;
}

void TClipboard::Close() {
    std::lock_guard lock(mutex_);
    if (open_count_ > 0) --open_count_;
}

void TClipboard::Clear() {
    std::lock_guard lock(mutex_);
    has_text_ = false;
    text_.clear();
    picture_.reset();
    ++sequence_;
}

// Called with the mutex held.
void TClipboard::BeginChange() {
    // Outside an Open every change clears. Inside one, only the first does, so Open, SetAsText,
    // SetPicture keeps both the text and the picture.
    if (open_count_ == 0 || !emptied_) {
        has_text_ = false;
        text_.clear();
        picture_.reset();
        emptied_ = open_count_ > 0;
    }
}

void TClipboard::EndChange() { ++sequence_; }

void TClipboard::SetAsText(const std::u16string& text) {
    std::lock_guard lock(mutex_);
    BeginChange();
    text_ = text;
    has_text_ = true;
    EndChange();
}

std::u16string TClipboard::AsText() const {
    std::lock_guard lock(mutex_);
    return text_;
}

bool TClipboard::HasText() const {
    std::lock_guard lock(mutex_);
    return has_text_;
}

void TClipboard::SetPicture(const TMetafile& picture) {
    // The copy is made before locking, so the mutex is not held while the metafile is copied.
    auto copy = std::make_unique<TMetafile>(picture);
    std::lock_guard lock(mutex_);
    BeginChange();
    picture_ = std::move(copy);
    EndChange();
}

bool TClipboard::HasPicture() const {
    std::lock_guard lock(mutex_);
    return picture_ != nullptr;
}

TMetafile TClipboard::Picture() const {
    std::lock_guard lock(mutex_);
    return picture_ ? *picture_ : TMetafile();
}

std::unique_ptr<TMetafile> TClipboard::PictureCopy() const {
    std::lock_guard lock(mutex_);
    return picture_ ? std::make_unique<TMetafile>(*picture_) : nullptr;
}

bool TClipboard::SavePictureAsPNG(const std::u16string& file_name) const {
    // Painting uses a copy, so the mutex is already released when cairo runs.
    const std::unique_ptr<TMetafile> picture = PictureCopy();
    if (!picture || picture->Width() <= 0 || picture->Height() <= 0) return false;
    TCairoImage image(picture->Width(), picture->Height(), clWhite);
    picture->PlayOn(image.Canvas(), TRect{0, 0, picture->Width(), picture->Height()});
    return image.SaveToPNG(file_name);
}

bool TClipboard::SavePictureAsSVG(const std::u16string& file_name) const {
    const std::unique_ptr<TMetafile> picture = PictureCopy();
    return picture && SaveMetafileAsSVG(*picture, file_name);
}

uint32_t TClipboard::SequenceNumber() const {
    std::lock_guard lock(mutex_);
    return sequence_;
}

TClipboard& Clipboard() {
    // Built once, on the first call, even when several threads call at the same time.
    static TClipboard clipboard;
    return clipboard;
}

}  // namespace cv
