/*
 * Starts the port-holder program on a port and ties its life to this object through a pipe on its
 * standard input. The constructor spawns it with pipes as stdin and stdout and sets Holds() from
 * its first reply. It keeps only the stdin write end; Release() closes that end, which ends the
 * program, then reaps it.
 */
#include "holding_program.h"

#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

HoldingProgram::HoldingProgram(const std::string& port, Hold hold)
{
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0)
        return;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears O_CLOEXEC on the copy, so the child keeps its stdin and stdout while the
    // original pipe ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    char* const program = const_cast<char*>(PORT_HOLDER);
    char* const path = const_cast<char*>(port.c_str());
    char openOnlyOption[] = "--open-only", readOnlyOption[] = "--read-only";
    char* locked[] = {program, path, nullptr};
    char* openOnly[] = {program, openOnlyOption, path, nullptr};
    char* readOnly[] = {program, readOnlyOption, path, nullptr};
    char** const arguments = hold == Hold::Locked ? locked : hold == Hold::OpenOnly ? openOnly : readOnly;
    if (posix_spawn(&pid, PORT_HOLDER, &actions, nullptr, arguments, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    input = toChild[1];
    char said[8] = {};
    // Blocks until the program replies; if it exits first, its stdout closes, read returns 0 and
    // Holds() is false.
    holds = pid > 0 && read(fromChild[0], said, sizeof said - 1) > 0 && std::strncmp(said, "held", 4) == 0;
    close(fromChild[0]);
}

HoldingProgram::~HoldingProgram() { Release(); }

void HoldingProgram::Release()
{
    if (input >= 0)
        close(input);
    input = -1;
    // Only after input is closed: the program reads stdin until end of file, so waiting before
    // closing would never return.
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    pid = -1;
}
