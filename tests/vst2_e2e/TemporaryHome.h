#pragma once
// The plug-ins keep their preferences and log in the user's application data folder: a test
// process and every host it starts get a home of their own for the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TemporaryHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const char* tmp = std::getenv ("TMPDIR");
        std::string pattern = std::string (tmp != nullptr ? tmp : "/tmp") + "/tl_vst2_home_XXXXXX";
        ASSERT_NE (mkdtemp (pattern.data()), nullptr);
        home = pattern;
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    }

    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all (home, ec);
    }

    static inline std::string home;
};
