#include "console/platform.h"
#include "kalmo/menu_pages.h"

int main() { dos::run_dos_program(kalmo::run_menu); }
