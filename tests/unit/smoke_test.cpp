/*
 * Checks that ofAbstractParameter::escape turns each of thirteen punctuation and space characters
 * into an underscore, keeping letters and digits.
 */
#include <gtest/gtest.h>

#include "ofParameter.h"

TEST(ParameterEscape, ReplacesTheThirteenCharacters) {
    EXPECT_EQ(ofAbstractParameter::escape("(1)Bayer"), "_1_Bayer");
    EXPECT_EQ(ofAbstractParameter::escape("Copy as..."), "Copy_as___");
    EXPECT_EQ(ofAbstractParameter::escape(" <>{}[],()/\\."), "_____________");
}
