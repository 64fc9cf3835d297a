#pragma once

#include "gui_machine/LookAndFeelZandorix.h"

/** The house look-and-feel installed as the process default for the tests. */
LookAndFeelZandorix& houseLookAndFeel();
