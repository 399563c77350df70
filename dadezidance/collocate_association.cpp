// Association values of the collocates against a reference word list.
#include "dadezidance/collocate_list.h"
#include "dadezidance/kwicker_base_holder.h"

namespace cv {

// Outcome ends as reason 0 with computed false, and none of the other arguments are read, so no
// collocate row receives association values here.
void ComputeCollocateRelationships(TCVWordList&, TCVStatsList*, TCollocateList&, TSearchWordItems&,
                                   const Tdouble_smallint_type&, int32_t, bool, bool, const TPhraseFrequencyEvent&,
                                   TCollocateAssociationOutcome& Outcome) {
    Outcome = TCollocateAssociationOutcome{};
}

void T_WholeKwickerHolder::ComputeCollocateAssociation(const std::u16string&, int32_t JointColumn, bool, bool,
                                                       const TPhraseFrequencyEvent&,
                                                       TCollocateAssociationOutcome& Outcome) {
    // Outcome is reset first, then JointColumn is kept in preferred_column_for_joint; the caller
    // reads reason 0 and computed false whatever the word list or flags given.
    Outcome = TCollocateAssociationOutcome{};
    preferred_column_for_joint = JointColumn;
}

}  // namespace cv
