// The name holder's buffer.
#include "navn.h"

navn::navn() : Navn(new char[20]()) {}

navn::~navn() {
    delete[] Navn;
}
