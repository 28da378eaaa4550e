/*
 * tx390 — the ErrorStatus codes of the driver library, by name.
 */
#ifndef TX390_AXDRV_ERRORS_H
#define TX390_AXDRV_ERRORS_H

/** @file
 * The ErrorStatus codes by name. Included by tx390/axdrv_ext.h, which gives the text of each
 * (axdrv_error_text()); a header of its own, free of any system header, so that the library
 * and the C++ API can name the codes without the rest of that header.
 */

/** The ErrorStatus codes, by name: what get_ErrorStatus() answers after a call that failed.
 * axdrv_error_text() says what each means; docs/errors.md lists the same.
 * @par Generations
 * the codes are those of axdrv_c and axdrv_b; axdrv_a keeps no error status. */
typedef enum axdrv_error_code {
    AXDRV_NO_ERROR = 0,                       /**< no error */
    AXDRV_ERR_CHECKSUM_MISMATCH = 1,          /**< the chip's checksum did not match the command */
    AXDRV_ERR_READY_LOST_IN_TRANSFER = 10,    /**< the chip stopped answering ready in a transfer */
    AXDRV_ERR_UNKNOWN_COMMAND_OPCODE = 11,    /**< setQMC was given no opcode the library sends */
    AXDRV_ERR_NOT_READY = 12,                 /**< the chip was not ready for a command or a read */
    AXDRV_ERR_UNKNOWN_READ_OPCODE = 13,       /**< getQMC was given no opcode the library reads */
    AXDRV_ERR_SELECT_NOT_READY = 50,          /**< the chip was not ready for the axis selection */
    AXDRV_ERR_AXIS_NOT_INSTALLED = 51,        /**< the axis is not installed on this board */
    AXDRV_ERR_COMMAND_NOT_FOUND = 101,        /**< the text command is not in the command table */
    AXDRV_ERR_VALUE_OUT_OF_RANGE = 102,       /**< the text command's number does not fit 32 bits */
    AXDRV_ERR_EDGE_SEARCH_CANCELED = 230,     /**< the edge search was canceled */
    AXDRV_ERR_LIMIT_BEFORE_REFERENCE = 231,   /**< the edge search hit a limit switch first */
    AXDRV_ERR_EDGE_SEARCH_WITHOUT_AXIS = 232, /**< the edge search was given no axis */
    AXDRV_ERR_WAIT_CANCELED = 233             /**< a wait was ended by the cancel request */
} axdrv_error_code;

#endif /* TX390_AXDRV_ERRORS_H */
