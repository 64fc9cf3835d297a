// The engine holds driver objects in-process without being a COM server: it has no class factories.
#include "com/ComServer.h"

CFactoryTemplate* getFactoryTemplates() { return nullptr; }
int getFactoryTemplateCount() { return 0; }
