/* A module of vellix as an older build left it: its build text names another version, so vellix
   refuses it before it looks for anything else in it. */
__attribute__((visibility("default"))) const char VellixModuleBuild[] = "0.0.0";
