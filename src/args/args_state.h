#pragma once

// Personal launch arguments composed by the arguments editor; read by the game launch.
extern char personal_args[8192];
