// The plug-in's shared library is linked from the subsystem libraries; this
// translation unit only gives the target a source of its own.
extern "C" const char* TavroVideoWallBuild() { return "0.89.4"; }
