// Host tests: a fresh program state for every test. The memory manager, the
// application state and hostwin are globals; this puts all of them back to the
// state of a program that has just started (memory manager up, global texts made).
#pragma once

#include <gtest/gtest.h>

#include <string>

// Forgets the global texts (without releasing them: their heap is about to go),
// resets hostwin and the memory manager, then runs MemInit, InitEmptyPicture and
// ConstructGlobalTexts.
void ResetProgramState();

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
};
