// Reading a number into a painted input field, with Esc told apart from refused text.
#include "funks2_felt.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "funks3.h"
#include "pc/dos.h"
#include "tilvalg.h"

using namespace dos;

namespace {

// "-2147483648" is eleven characters; a few more leave room for blanks around it.
constexpr int MestTegn = 15;

bool tolk(const char* Linje, int32_t& Tall) {
    const char* p = Linje;
    while (*p == ' ')
        ++p;
    const char* Siffer = (*p == '-' || *p == '+') ? p + 1 : p;
    // Without this check strtoll would return 0 for an empty line or a lone sign, and "- 5" is
    // refused because the digit must follow the sign directly.
    if (!std::isdigit(static_cast<unsigned char>(*Siffer))) return false;
    char* Slutt = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    const long long Verdi = std::strtoll(p, &Slutt, 10);
    if (errno == ERANGE || Verdi < INT32_MIN || Verdi > INT32_MAX) return false;
    while (*Slutt == ' ')
        ++Slutt;
    if (*Slutt != '\0') return false;
    Tall = static_cast<int32_t>(Verdi);
    return true;
}

} // namespace

Felt Tallfelt::les(int32_t& Tall) {
    // After 7 echoed columns in a field 3 wide, Komfort blanks 7.
    const int Blank = Tilvalg.Komfort ? std::max(Bredde, Ekko) : Bredde;
    print(X, Y, std::string(static_cast<std::size_t>(Blank), ' ').c_str());
    gotoxy(X, Y);
    char Linje[MestTegn + 1];
    const int Plass = 80 - X < MestTegn ? 80 - X : MestTegn;
    // One more than the characters that fit, for the closing zero: X = 73 gives 7 and 8.
    const std::size_t Kap = static_cast<std::size_t>(Plass > 0 ? Plass : 0) + 1;
    const pc::LineEnd Slutt = machine().read_line(Linje, Kap);
    Ekko = wherex() - X;
    if (Slutt == pc::LineEnd::escape) return Felt::esc;
    return tolk(Linje, Tall) ? Felt::tall : Felt::ugyldig;
}
