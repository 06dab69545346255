/* The core extension module holds the package entry Vostcore_Init of the
 * script library; this file only makes sure the linker keeps it. */
extern int Vostcore_Init(void *interp);
void *vost_core_package_entry = (void *) &Vostcore_Init;
