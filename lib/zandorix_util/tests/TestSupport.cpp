#include "TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

std::string readFile (const std::filesystem::path& path)
{
    std::ifstream in (path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile (const std::filesystem::path& path, const std::string& content)
{
    std::filesystem::create_directories (path.parent_path());
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string testChildProgram() { return TL_TEST_CHILD_PROGRAM; }
