// devhost_control: sends one control command to the device host named by
// TANDEMLINK_DEVHOST_SOCKET (or --socket) and prints its answer.
//
//   devhost_control [--socket PATH] <command words...>
//
// Exit status: 0 done, 1 bad command line, 2 no device host, 3 the device host refused the command.
#include "win32/Device.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main (int argc, char** argv)
{
    int at = 1;
    if (at + 1 < argc && std::string (argv[at]) == "--socket")
    {
        setenv ("TANDEMLINK_DEVHOST_SOCKET", argv[at + 1], 1);
        at += 2;
    }
    std::string command;
    for (; at < argc; ++at)
        command += (command.empty() ? "" : " ") + std::string (argv[at]);
    if (command.empty() || command == "--help")
    {
        std::fputs ("usage: devhost_control [--socket <path>] <command...>\n", stderr);
        return 1;
    }
    std::string answer;
    const bool accepted = win32::DevhostControl (command, answer);
    if (!accepted && answer.empty())
    {
        std::fprintf (stderr, "error: no device host answers on %s\n",
                      std::getenv ("TANDEMLINK_DEVHOST_SOCKET") ? std::getenv ("TANDEMLINK_DEVHOST_SOCKET") : "its default socket");
        return 2;
    }
    // Answers are text from the device host; only printable characters and line ends pass.
    for (unsigned char c : answer)
        std::putchar ((c >= 0x20 && c != 0x7f) || c == '\n' ? c : ' ');
    if (!answer.empty() && answer.back() != '\n')
        std::putchar ('\n');
    return accepted ? 0 : 3;
}
