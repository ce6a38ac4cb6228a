// The one record of the support layer's state.
#include "support/support_state.h"

#include <cstdlib>

SupportState supportState;

void supportResetState() {
    free(supportState.last_input_box_result);
    supportState = SupportState{};
}
