#pragma once
// The plug-ins keep their preferences and log in the user's application data folder: a test
// process and every host it starts get a home of their own for the run.
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class TemporaryHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        folder = std::make_unique<tltest::TemporaryHome>();
        home = folder->path().string();
    }

    void TearDown() override { folder.reset(); }

    static inline std::string home;

private:
    std::unique_ptr<tltest::TemporaryHome> folder;
};
