// The stock type: prices, the random price walk, the bank's volume and the price-list row.
#pragma once

#include <cstdint>

class aksjer {
public:
    aksjer();

    void init();
    void oppdater();
    int32_t kjoep(int KAntall);
    int32_t salg(int SAntall);
    int32_t pris(int KAntall);
    int32_t avanse(int SAntall);
    int volum();
    void frigjoer(int FAntall);
    void volumendr(int Endring);
    void skrivinfo();
    void settnr(int InnNr);
    void settnavn(const char* NyttNavn);
    void finnavn(char* UtNavn);
    float finnpris();

    float KPris;
    float SPris;
    float MPris;
    float Hoy;
    float Lav;
    int16_t Teller;
    float DP;
    char Navn[20];
    int16_t Volum;
    int16_t Nr;
};
