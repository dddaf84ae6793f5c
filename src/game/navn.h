// The name holder: one 20-byte name buffer, owned.
#pragma once

class navn {
  public:
    navn();
    ~navn();
    navn(const navn&) = delete;
    navn& operator=(const navn&) = delete;

    char* Navn; // 20 bytes, names of at most 19 characters
};
