// The street card and the three panels beside the square cards: the group with its owners,
// the buildings, and the money the square and its group brought in and cost.
#pragma once

// The street square: card, panels, and the rent to another owner on arrival (AR 0).
void sjoet(int nr, int SpillerNr, int AR);
// The squares of Gate's colour group with their owners, from (40, 17) down.
void eiesav(int Gate);
// Houses and hotels of Gate at rows 20 and 21.
void husinfo(int Gate);
// The owner and the balances of the square and of the owner's part of its group, rows 30-39.
void avanse(int GateNr);
