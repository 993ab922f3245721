/*
 * Wraps a cfitsio call so that a non-zero status ends the calling test function and prints the
 * library's text.
 */
#pragma once
// Stops a test at the first cfitsio error, with cfitsio's own words.
#include <fitsio.h>
#include <gtest/gtest.h>

// The call must pass &status_, the local declared here, or its error goes unseen. Use it only in
// functions returning void, as ASSERT_EQ returns from them.
#define FITS_OK(call)                                                                              \
    do {                                                                                           \
        int status_ = 0;                                                                           \
        call;                                                                                      \
        char text_[FLEN_STATUS] = "";                                                              \
        fits_get_errstatus(status_, text_);                                                        \
        ASSERT_EQ(status_, 0) << #call << ": " << text_;                                           \
    } while (0)
