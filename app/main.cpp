/*
 * Hands the command line to run_program, whose result becomes the exit status.
 */
#include "app/desktop_start.h"

int main(int argc, char *argv[])
{
    return tavrinel::run_program(argc, argv);
}
