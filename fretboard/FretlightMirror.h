#pragma once
// The fretboard's view of the Fretlight link; the interface lives in core so that the link's
// library implements it without depending on widgets.

#include "core/FretlightMirror.h"
