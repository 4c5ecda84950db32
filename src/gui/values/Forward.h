#pragma once

// The value subsystem's classes, for headers that only pass them by reference or pointer.

class YXMLLoadable;
class YValue;
template <class T> class YNumericValue;
class YDoubleValue;
class YEnumValue;
class YExpression;
class YExpressionVariables;
struct YExpressionOperator;
