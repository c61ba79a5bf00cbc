// Tests over the shared conformance files, which live beside the checkout (ZX_CORPUS_DIR). Without
// them a test is skipped and says where it looked; under CI their absence is a failure, so that a
// changed layout cannot pass unnoticed.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace pg {

class TCorpusTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::filesystem::is_directory(PG_CORPUS_DIR)) return;
        if (std::getenv("CI")) FAIL() << "the conformance files are missing: " << PG_CORPUS_DIR;
        GTEST_SKIP() << "the conformance files are not at " << PG_CORPUS_DIR
                     << " (configure with -DZX_CORPUS_DIR=... to run this test)";
    }
};

} // namespace pg
