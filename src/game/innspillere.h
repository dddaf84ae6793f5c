// Player entry: the two result limits and the players' names, before the first throw.
#pragma once

// The entry screen on the 80x25 text screen: reads OGrense, NGrense and up to six names
// and sets AntSpillere. The caller clears the screen in 0x2E first and calls again while
// fewer than two names were given.
void innspillere();
