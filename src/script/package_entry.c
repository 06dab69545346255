/* The extension module holds the package entry Vost_Init of the script
 * library; this file only makes sure the linker keeps it. */
extern int Vost_Init(void *interp);
void *vost_package_entry = (void *) &Vost_Init;
