// Every message box of the program goes through here. With a person at the
// screen it is the system's box, and with a log the box and the answer given
// are logged too. In an unattended run nobody is there to answer: the box is written
// to the log with its text and takes the answer given below, which also decides
// the exit code; the run then ends as the wizard's does after that answer.
#pragma once

#include <stdint.h>

#include "core/platform.h"

// An error that ends the program: the start-up failures (no owner: the main
// window does not exist yet) and no memory. Unattended: exit code 1603.
void ShowFatalError(HWND owner, const char* text, const char* caption);

// An error that ends a run: a file that cannot be created or written, damaged
// data. file and systemError (the system's code of the failure, 0 when there is
// none) go to the log. Unattended: exit code 112 when the disk is full, else 1603.
void ShowRunError(const char* text, const char* caption, const char* file, DWORD systemError);

// A read error, Retry or Cancel; true: read again. file and systemError go to
// the log. failedReads counts the reads of this failure that failed so far (1
// for the first box); kSameRead marks the second box about one failed read,
// which the read loops show naming SETUP.EXE. Unattended: Retry a second later
// while failedReads is at most three, then Cancel; the second box takes the
// first one's answer.
enum { kSameRead = 0 };
bool AskRetryRead(const char* text, const char* caption, const char* file, DWORD systemError, int32_t failedReads);

// The break question, Yes or No; true: break off. Unattended it comes only
// after a stop request: Yes, exit code 1602.
bool AskBreak(const char* text, const char* caption);

// A stop of an unattended run asked from outside (its window closed, the
// session ending): logged, and the install run breaks off after the file it is
// writing, as after Yes to the break question. The uninstall run cannot be
// stopped and goes on.
void RequestStop(const char* czechWhy, const char* englishWhy);
