// Reading an index back and querying it.
#include "wordlists/index/IndexHandler.h"

namespace cv {

TIndexTypeList::TIndexTypeList(TIndexHandler* Handler) : pertenceA(Handler) {}

void TIndexTypeList::SetBase(const void* item, int32_t) {
    base_IndexTypeRec = static_cast<const TIndexTypeHolder*>(item)->data;
}

}  // namespace cv
