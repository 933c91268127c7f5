#include "console/platform.h"
#include "quilldex/export_flow.h"

int main() { dos::run_dos_program(quilldex::RunQuilldex); }
