// The results grid: requests of the column-layout form for new columns.
#include "corpus/input/warning_dialogs.h"
#include "grid/AdvStringGridColumnsU.h"
#include "grid/CVAdvStringGrid.h"

namespace cv {

// Acts only when the columns form is bound to this grid and both new-column handlers are set. A
// formula column is created only after the try handler accepts a non-empty formula; an empty
// formula brings a warning. Extra-set columns skip the try step, and every other type is ignored.
void TCVAdvStringGrid::HandleComputeNewColumn(TCVColumnType ANewColType, TDeleteOrKeep keeping,
                                              int32_t ATrueColumn) {
    if (!FormColumns || FormColumns->Grid != this || !On_NewColumnToTry || !On_NewColumnCreateOrDelete) return;
    switch (ANewColType) {
        case tnc_parsed_float: {
            const std::u16string formula = FormColumns->ElComboBoxCalculator->Text;
            if (formula.empty()) {
                WarnPleaseCheckSettings(OwnerForm ? OwnerForm->Handle() : 0);
                return;
            }
            // the owner parses the formula
            if (On_NewColumnToTry(this, tnc_parsed_float, formula))
                On_NewColumnCreateOrDelete(this, tnc_parsed_float, keeping, ATrueColumn);
            return;
        }
        case tnc_extra_set:
            On_NewColumnCreateOrDelete(this, tnc_extra_set, keeping, ATrueColumn);
            return;
        default:
            return;
    }
}

}  // namespace cv
