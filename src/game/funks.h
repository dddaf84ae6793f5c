// The player, square and chance-card records, and the set-up of the board, cards and
// players (the set-up itself is in tabeller.cpp).
#pragma once

#include <cstdint>

class spiller {
  public:
    spiller();

    char Navn[12];
    int32_t Cash;
    uint8_t Gater[30];
    uint8_t HattNr;
    uint8_t NPos;
    uint8_t GPos;
    uint8_t SistTerning;
    uint8_t F;
    uint8_t FI;
    uint8_t R, G, B;
    uint8_t EL;
    int16_t Aksjer[10];
    int32_t Laan;
    int32_t Resultat;
};

class gate {
  public:
    gate();

    int32_t Leie;
    int32_t Leie1, Leie2, Leie3, Leie4, Leie5;
    int32_t Hutell;
    int32_t Pans;
    uint8_t R, G, B;
    int16_t Spiller;
    int16_t Serie;
    int16_t Hus;
    int16_t Hotell;
    int32_t Inn;
    int32_t Ut;
};

class kort {
  public:
    kort();
    ~kort();
    kort(const kort&) = delete;
    kort& operator=(const kort&) = delete;

    char* Tekst[4]; // each a 45-byte buffer owned by the card
    int32_t DC;
    int16_t NP;
    uint8_t F;
    uint8_t FI;
    uint8_t DO;
    uint8_t BT;
    uint8_t AT;
    uint8_t EL;
};

// Set-up of stocks, squares, players and chance cards before the help pages.
void fyropp();
// The square-type table.
void settype(int16_t* NrType);
