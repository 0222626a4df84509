/*
 * Turns a display number into its scene node, or throws.
 */
#include "slope/slope_display_reference.h"

engine::Node* SlopeDisplayReference::DisplayAt(int displayId) {
    // With 10 displays, 1 gives element 0 and 10 gives element 9, while 0 and 11 throw.
    if (displayId < 1 || displayId > displays.Count())
        throw engine::OutOfRangeError("display " + std::to_string(displayId) +
                                      " is out of range: " + std::to_string(displays.Count()) +
                                      " displays");
    return displays[displayId - 1].Checked();
}

void SlopeDisplayReference::Describe(engine::FieldVisitor& v) {
    Singleton::Describe(v);
    v.Field("displays", displays);
}
