/*
 * Holds the single batch record and points its three notification events at a TDummy owned by this
 * file. Shut-down resets the record before it frees that TDummy, so no event is left holding a
 * dangling pointer.
 */
#include "corpus/input/batch_procs.h"

#include "runtime/records/wdef.h"

namespace cv {

TBatchProceduresRec BatchProcedures;

namespace {
std::unique_ptr<TDummy> dummy;
}  // namespace

void TDummy::Fred(const std::u16string&, const std::u16string&, int32_t) {}
void TDummy::Jim(int32_t) {}
void TDummy::Wally(int32_t, int32_t, bool) {}

void batch_procs_initialization() {
    BatchProcedures = TBatchProceduresRec{};
    // The lambdas below capture only the raw pointer, so this TDummy must outlive every handler
    // that calls it.
    dummy = std::make_unique<TDummy>();
    TDummy* d = dummy.get();
    BatchProcedures.OnBatchFileNameAndMaxN =
        [d](const std::u16string& name, const std::u16string& process, int32_t max_to_do) {
            d->Fred(name, process, max_to_do);
        };
    BatchProcedures.OnProgressing = [d](int32_t n) { d->Jim(n); };
    BatchProcedures.OnZippingASection = [d](int32_t upto, int32_t end_of_section,
                                            bool is_last_of_all) {
        d->Wally(upto, end_of_section, is_last_of_all);
    };
}

void batch_procs_finalization() {
    BatchProcedures = TBatchProceduresRec{};
    dummy.reset();
}

}  // namespace cv
