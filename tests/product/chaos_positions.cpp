#include "chaos_positions.h"

namespace product {

namespace {

const PoolPosition POOL[] = {
    {START_POSITION, ""},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", ""},         // Black to move
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", ""},                                  // castling both ways
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", ""},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", ""},  // many special moves
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", ""},        // en passant
    {"rnbqkbnr/ppp1pppp/8/8/3pP3/5N2/PPPP1PPP/RNBQKB1R b KQkq e3 0 3", ""},       // en passant, Black
    {"8/4P1k1/8/8/8/8/1p4K1/8 w - - 0 1", ""},                                    // promotions ahead
    {"1r5k/P7/8/8/8/8/6K1/8 w - - 0 1", ""},                                      // promotion by capture
    {"8/6k1/8/8/8/8/1p4K1/8 b - - 0 1", ""},
    {"k7/8/8/8/8/8/6P1/r6K w - - 0 1", ""},                                       // one legal move
    {"7k/8/8/8/8/8/5q2/6RK w - - 0 1", ""},
    {START_POSITION, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1"},  // repetition
    {"8/8/4k3/8/8/3K4/8/R7 w - - 98 80", ""},                                     // the fifty-move edge
    {"8/8/4k3/8/8/3K4/8/4R3 b - - 99 80", ""},
    {"k7/8/8/8/8/8/6PP/r6K w - - 0 1", ""},                                       // mated
    {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", ""},
    {"k7/8/8/8/8/8/5q2/7K w - - 0 1", ""},                                        // stalemate
    {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", ""},
    {"6k1/5ppp/8/8/8/8/8/4R1K1 w - - 0 1", ""},                                   // mate in 1
    {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", ""},                                      // mate in 2
    {"7k/R7/8/8/8/8/8/1R4K1 b - - 0 1", ""},                                      // mated in 1
    {"8/8/4k3/8/8/3K4/8/4N3 w - - 0 1", ""},                                      // no mating material
    {"r1bq1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10", ""},     // out of every book
};

}  // namespace

std::span<const PoolPosition> poolPositions() { return POOL; }

}  // namespace product
