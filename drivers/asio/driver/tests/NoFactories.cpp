// The tests create driver objects directly; the module's factory table is not linked.
#include "com/ComServer.h"

CFactoryTemplate* getFactoryTemplates() { return nullptr; }
int getFactoryTemplateCount() { return 0; }
