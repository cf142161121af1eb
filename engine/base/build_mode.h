// Fuzz builds (libFuzzer's usual mark, FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION) run the same
// code on thousands of tiny inputs a second, each from cleared tables: there the tables are
// small, so clearing them costs little, and the search polls its input more often.
#pragma once

namespace engine {

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
inline constexpr bool FUZZ_BUILD = true;
#else
inline constexpr bool FUZZ_BUILD = false;
#endif

}  // namespace engine
