// The chance squares: a card drawn at random, shown in a box and acted on at once.
#pragma once

// Player Nr draws a card on arrival (AR 0); a later handling in the same throw does nothing.
void lykkekort(int Nr, int AR);
