// Stand-ins for the XML text reader and writer, so that the document loaders and savers link and
// run before those arrive: reading XML text fails as a form that does not fit, which the loader
// passes over, and writing it fails with a clear message. The file that defines the reader and
// the writer replaces this one.

#include "core/YException.h"
#include "system/YStream.h"
#include "xml_net/YXMLItem.h"

void YXMLItem::LoadXMLText(YStream& /*stream*/) {
    throw YException("XML text documents cannot be read yet.", 0);
}

void YXMLItem::WriteXML(YStream& /*stream*/, bool /*compress*/, bool /*compact*/) const {
    throw YException("XML text documents cannot be written yet.", 0);
}
